#include "text/text.h"

#include "text/large_buffer.h"

namespace mlf {

Text Text::FromBytes(std::string_view bytes) {
  Text t;
  bytes = bytes.substr(0, bytes.find('\0'));
  t.bytes_.reserve(bytes.size());
  PrepareLargeBuffer(t.bytes_.data(), bytes.size());
  t.bytes_.assign(bytes.data(), bytes.size());
  return t;
}

Text Text::TakeBytes(std::string&& bytes) {
  Text t;
  t.bytes_ = std::move(bytes);
  t.bytes_.resize(std::string_view(t.bytes_).find('\0') == std::string_view::npos
                      ? t.bytes_.size()
                      : std::string_view(t.bytes_).find('\0'));
  return t;
}

}  // namespace mlf
