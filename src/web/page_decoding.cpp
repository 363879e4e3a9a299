#include "web/page_decoding.h"

#include "event_pump/event_pump.h"
#include "text/text_numbers.h"
#include "text/text_ops.h"
#include "web/charset_decoder.h"

namespace mlf {

const Text& CharsetDeclarationPattern() {
  static const Text pattern = "<meta.+?charset=[^\\w]?([-\\w]+)"_t;
  return pattern;
}

namespace {

std::string_view AsChars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The character set that the page's first 1,024 bytes declare, when it is another than
// GBK. Lets window messages through once when the declaration pattern cannot run, twice
// when it ran.
std::optional<Text> DeclaredForeignCharset(std::string_view body, PatternMatcher& matcher) {
  static const Text gbk = "gbk"_t, gb2312 = "gb2312"_t;
  if (!matcher.Create(CharsetDeclarationPattern(), Text::FromBytes(body.substr(0, 1024)))) {
    ProcessEvents();
    return std::nullopt;
  }
  Text name = matcher.SubmatchText(1, 1);
  ProcessEvents();
  ProcessEvents();
  if (TextLength(name) == 0 || TextEquals(name, gbk) || TextEquals(name, gb2312)) {
    return std::nullopt;
  }
  return name;
}

}  // namespace

Text DecodePageText(std::span<const std::uint8_t> body, PatternMatcher& matcher) {
  if (std::optional<Text> charset = DeclaredForeignCharset(AsChars(body), matcher)) {
    if (std::optional<Text> decoded = DecodeCharset(body, *charset)) return std::move(*decoded);
  }
  return Text::FromBytes(AsChars(body));
}

Text DecodePageText(std::string&& body, PatternMatcher& matcher) {
  if (std::optional<Text> charset = DeclaredForeignCharset(body, matcher)) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()),
                                        body.size());
    if (std::optional<Text> decoded = DecodeCharset(bytes, *charset)) return std::move(*decoded);
  }
  return Text::TakeBytes(std::move(body));
}

}  // namespace mlf
