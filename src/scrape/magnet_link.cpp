#include "scrape/magnet_link.h"

#include <algorithm>
#include <set>

#include "scrape/cell_text.h"
#include "text/ascii.h"

namespace mlf {

namespace {

bool IsHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 32 base32 characters (A-Z, 2-7, any case) as the 20 bytes they stand for, in hex.
std::optional<std::string> Base32ToHex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  unsigned bits = 0, buffer = 0;
  for (char c : text) {
    char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    unsigned value;
    if (upper >= 'A' && upper <= 'Z') {
      value = static_cast<unsigned>(upper - 'A');
    } else if (upper >= '2' && upper <= '7') {
      value = static_cast<unsigned>(upper - '2' + 26);
    } else {
      return std::nullopt;
    }
    buffer = (buffer << 5) | value;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      unsigned byte = (buffer >> bits) & 0xFF;
      hex += kHex[byte >> 4];
      hex += kHex[byte & 0xF];
    }
  }
  return hex;
}

}  // namespace

std::optional<std::string> InfoHashOf(const Text& magnetLink) {
  // Only an "xt" parameter of the query counts: text such as "dn=xt=urn:btih:…" inside
  // another parameter's value is not the infohash.
  std::string_view link = magnetLink.view();
  const std::size_t query = link.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  std::string_view rest = link.substr(query + 1);
  const std::string_view prefix = "urn:btih:";
  while (!rest.empty()) {
    const std::string_view parameter = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(parameter.size() + 1, rest.size()));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || AsciiLower(parameter.substr(0, equals)) != "xt")
      continue;
    const std::string_view value = parameter.substr(equals + 1);
    if (value.size() < prefix.size() || AsciiLower(value.substr(0, prefix.size())) != prefix)
      continue;
    const std::string_view hash = value.substr(prefix.size());
    if (hash.size() == 40 && std::all_of(hash.begin(), hash.end(), IsHexDigit)) {
      return AsciiLower(hash);
    }
    if (hash.size() == 32) {
      if (std::optional<std::string> hex = Base32ToHex(hash)) return hex;
    }
  }
  return std::nullopt;
}

MagnetLinkFault CheckMagnetLink(const Text& link) {
  std::string_view bytes = link.view();
  if (!bytes.starts_with("magnet:?")) return MagnetLinkFault::kNotMagnet;
  if (bytes.size() > kMaxMagnetLinkBytes) return MagnetLinkFault::kTooLong;
  bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7E;
  });
  return printable ? MagnetLinkFault::kNone : MagnetLinkFault::kUnprintable;
}

std::string MagnetLinkKey(const Text& magnetLink) {
  std::optional<std::string> hash = InfoHashOf(magnetLink);
  return hash ? "h" + *hash : "t" + magnetLink.bytes();
}

std::size_t DistinctMagnetLinks(const Text& page) {
  std::set<std::string> seen;
  const std::string_view text = page.view();
  const std::string lower = AsciiLower(text);
  for (std::size_t at = lower.find("magnet:?"); at != std::string::npos;
       at = lower.find("magnet:?", at + 8)) {
    std::size_t end = at + 8;
    while (end < text.size() &&
           std::string_view("\"'<> \t\r\n\\").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    seen.insert(
        MagnetLinkKey(DecodeCharacterReferences(Text::FromBytes(text.substr(at, end - at)))));
  }
  return seen.size();
}

}  // namespace mlf
