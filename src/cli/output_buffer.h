// Standard output in large writes: the commands print as they go, without a stream
// per character and without holding the whole document.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace mlf {

// The error of the first write to stdout that failed, 0 while none has: the stream only
// remembers that one did.
inline int& FirstStdoutWriteError() {
  static int error = 0;
  return error;
}

class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* file = stdout) : file_(file) { buffer_.reserve(kFlushAt * 2); }
  ~OutputBuffer() { Flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Append here; the buffer goes out whenever it has grown large enough.
  std::string& text() { return buffer_; }
  OutputBuffer& operator<<(std::string_view s) {
    buffer_ += s;
    return FlushWhenFull();
  }
  OutputBuffer& operator<<(char c) {
    buffer_ += c;
    return FlushWhenFull();
  }
  OutputBuffer& FlushWhenFull() {
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
  }
  void Flush() {
    bool written =
        buffer_.empty() || std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    written = std::fflush(file_) == 0 && written;
    if (!written && file_ == stdout && FirstStdoutWriteError() == 0) {
      FirstStdoutWriteError() = errno;
    }
  }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;
  std::FILE* file_;
  std::string buffer_;
};

}  // namespace mlf
