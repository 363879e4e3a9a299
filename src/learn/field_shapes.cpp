#include "learn/field_shapes.h"

#include <regex>
#include <string>

namespace mlf {

namespace {

// A blank as a page writes it.
#define BLANK "(?:\\s|&nbsp;|&#160;|&#xa0;|\xC2\xA0)"

const std::regex& Shape(FieldKind kind) {
  static const auto flags = std::regex::ECMAScript | std::regex::icase | std::regex::optimize;
  static const std::regex size(
      "\\d{1,5}(?:[.,]\\d{1,3})?" BLANK "*(?:[KMGTP]i?B|Bytes|B|字节|[KMGT])(?![A-Za-z])", flags);
  static const std::regex date(
      "\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}(?:(?:" BLANK
      "|T)+\\d{1,2}:\\d{2}(?::\\d{2})?)?"
      "|\\d{1,2}-\\d{1,2}" BLANK
      "+\\d{1,2}:\\d{2}"
      "|(?:今天|昨天|前天|Today|Yesterday)(?:" BLANK
      "*\\d{1,2}:\\d{2})?"
      "|\\d+" BLANK
      "*(?:minutes?|mins?|hours?|days?|weeks?|months?|years?|分钟|小时|天|周|个月|年)" BLANK
      "*(?:ago|前)",
      flags);
  static const std::regex files(
      "(\\d+)" BLANK "*(?:个文件|文件|files?|个)|(?:文件数|文件|files)(?:[：:]|" BLANK ")*(\\d+)",
      flags);
  return kind == FieldKind::kSize ? size : kind == FieldKind::kDate ? date : files;
}

}  // namespace

std::optional<ByteSpan> FindField(FieldKind kind, std::string_view written) {
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(written.begin(), written.end(), m, Shape(kind))) return std::nullopt;
  int group = 0;
  if (kind == FieldKind::kFiles) group = m[1].matched ? 1 : 2;
  const auto begin = static_cast<std::size_t>(m.position(group));
  return ByteSpan{begin, begin + static_cast<std::size_t>(m.length(group))};
}

bool IsAllField(std::string_view visible) {
  static const std::regex number("[\\d\\s.,:/+-]*");
  if (std::regex_match(visible.begin(), visible.end(), number)) return true;
  for (FieldKind kind : {FieldKind::kSize, FieldKind::kDate, FieldKind::kFiles}) {
    std::optional<ByteSpan> found = FindField(kind, visible);
    if (found && found->end - found->begin + 4 >= visible.size()) return true;
  }
  return false;
}

}  // namespace mlf
