// Reading a small file a user keeps (settings, site definitions) without letting it act:
// only a regular file (a link to one is fine) is opened, never in a way that blocks, and
// only up to a size no such file needs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace mlf {

struct SmallFile {
  enum class Result { kRead, kMissing, kUnusable };
  Result result = Result::kMissing;
  std::string content;  // when read
  mode_t mode = 0;      // when read: the permission bits
  std::string problem;  // when unusable: why, UTF-8 ("不是普通文件", "大于 64 KiB")
};

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes);

// Writes `content` at `path` (its folders made as needed) through a temporary file renamed
// over it, so that a full disk never leaves half a file; empty, or why not (UTF-8).
std::string WriteSmallFile(const std::string& path, const std::string& content);

}  // namespace mlf
