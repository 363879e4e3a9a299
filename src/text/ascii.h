// ASCII helpers for protocol text (header names, charset names, addresses, numbers):
// only A-Z and a-z have a case here, whatever the locale, and bytes of 0x80 and above
// are never touched.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace mlf {

template <typename Char>
requires std::is_integral_v<Char>
constexpr Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? Char(c + 32) : c;
}

template <typename Char>
requires std::is_integral_v<Char>
constexpr bool IsAsciiDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

inline std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// Without blanks, tabs, CRs and LFs at either end.
inline std::string_view TrimAsciiSpace(std::string_view s) {
  std::size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// Without the CRs and LFs that end it.
inline std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Whether a byte stands for itself in an address: letters, digits and "-._~".
constexpr bool IsUrlUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// "%XX" with upper-case hex digits.
inline void AppendPercentEncoded(std::string& out, unsigned char byte) {
  static constexpr char kUpperHex[] = "0123456789ABCDEF";
  out += '%';
  out += kUpperHex[byte >> 4];
  out += kUpperHex[byte & 0xF];
}

}  // namespace mlf
