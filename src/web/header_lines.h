// The lines of a header block: split at each CR LF, the last line with or without one.
// One splitter for every block the web layer reads, in bytes or in UTF-16.
#pragma once

#include <string_view>
#include <vector>

namespace mlf {

template <typename Char>
std::vector<std::basic_string_view<Char>> HeaderLines(std::basic_string_view<Char> block) {
  constexpr Char kCrLf[] = {Char('\r'), Char('\n'), Char(0)};
  std::vector<std::basic_string_view<Char>> lines;
  for (std::size_t end; (end = block.find(kCrLf)) != std::basic_string_view<Char>::npos;
       block.remove_prefix(end + 2)) {
    lines.push_back(block.substr(0, end));
  }
  lines.push_back(block);
  return lines;
}

}  // namespace mlf
