#include "text/visible_text.h"

#include <algorithm>

#include "text/code_page.h"
#include "text/text_ops.h"

namespace mlf {

namespace {

bool IsC0OrDel(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

void AppendEscape(std::string& out, unsigned char byte, const char* prefix) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += prefix;
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
  }
}

// The length of the character that starts at `i`: four for a four-byte GB18030
// character, two for a GBK lead byte followed by a trail byte (never a control or DEL),
// else one.
std::size_t GbkCharLength(std::string_view s, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  if (IsFourByteCharacterAt(s, i)) return 4;
  if (lead < 0x81 || lead > 0xFE || i + 1 >= s.size()) return 1;
  unsigned char trail = static_cast<unsigned char>(s[i + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// The length of the UTF-8 sequence that starts at `i`: its lead byte and the
// continuation bytes (0x80 to 0xBF) that follow, as many as the lead byte asks for.
std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  std::size_t wanted = lead >= 0xF8   ? 1
                       : lead >= 0xF0 ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC0 ? 2
                                      : 1;
  std::size_t length = 1;
  while (length < wanted && i + length < s.size() &&
         (static_cast<unsigned char>(s[i + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// Escapes `s` character by character until the next character would pass `maxBytes`;
// `ellipsis` follows a cut.
template <typename CharLength, typename Escape>
std::string Visible(std::string_view s, std::size_t maxBytes, std::string_view ellipsis,
                    CharLength charLength, Escape escape) {
  std::string out;
  out.reserve(std::min(s.size(), maxBytes == kWholeText ? s.size() : maxBytes) + 8);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = charLength(s, i);
    std::size_t before = out.size();
    if (!escape(out, s.substr(i, length))) out.append(s.substr(i, length));
    if (out.size() > maxBytes) {
      out.resize(before);
      out.append(ellipsis);
      break;
    }
    i += length;
  }
  return out;
}

}  // namespace

Text VisibleText(const Text& text, std::size_t maxBytes) {
  static const std::string ellipsis = TextFromUtf8("…").bytes();
  return Text::TakeBytes(Visible(text.view(), maxBytes, ellipsis, GbkCharLength,
                                 [](std::string& out, std::string_view c) {
                                   unsigned char byte = static_cast<unsigned char>(c[0]);
                                   if (c.size() != 1 || !IsC0OrDel(byte)) return false;
                                   AppendEscape(out, byte, "\\x");
                                   return true;
                                 }));
}

std::string VisibleUtf8(std::string_view utf8, std::size_t maxBytes) {
  return Visible(utf8, maxBytes, "…", Utf8CharLength, [](std::string& out, std::string_view c) {
    unsigned char first = static_cast<unsigned char>(c[0]);
    if (c.size() == 1 && IsC0OrDel(first)) {
      AppendEscape(out, first, "\\x");
      return true;
    }
    unsigned char second = c.size() == 2 ? static_cast<unsigned char>(c[1]) : 0;
    if (first == 0xC2 && second >= 0x80 && second <= 0x9F) {
      AppendEscape(out, second, "\\u00");
      return true;
    }
    return false;
  });
}

bool HasLineBreak(std::string_view bytes) {
  return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace mlf
