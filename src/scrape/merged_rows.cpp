#include "scrape/merged_rows.h"

#include <algorithm>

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
  const std::string lower = AsciiLower(magnetLink.view());
  const std::string_view prefix = "xt=urn:btih:";
  std::size_t at = lower.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  std::string_view value = std::string_view(magnetLink.view()).substr(at + prefix.size());
  value = value.substr(0, value.find('&'));
  if (value.size() == 40 && std::all_of(value.begin(), value.end(), IsHexDigit)) {
    return AsciiLower(value);
  }
  if (value.size() == 32) return Base32ToHex(value);
  return std::nullopt;
}

std::size_t MergedRows::Add(const ResultRow& row, const std::string& site) {
  std::optional<std::string> hash = InfoHashOf(row.MagnetLink);
  if (hash) {
    auto found = by_hash_.find(*hash);
    if (found != by_hash_.end()) {
      std::vector<std::string>& sites = rows_[found->second].sites;
      if (std::find(sites.begin(), sites.end(), site) == sites.end()) sites.push_back(site);
      return found->second;
    }
    by_hash_.emplace(*hash, rows_.size());
  }
  // A row without an infohash is never merged: nothing says it is the same torrent.
  rows_.push_back({row, {site}});
  return rows_.size() - 1;
}

}  // namespace mlf
