// The patterns a thread compiled last, by pattern and options: a page is read with the
// same few patterns over and over, and compiling one (JIT and all) costs about as much as
// running it over a whole page.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mlf {

// The code compiled for `pattern` and `options` (and JIT or not), from this thread's
// keep or else by `compile()`, which gives null for a refused pattern (never kept).
template <class Code, class Compile>
std::shared_ptr<Code> CompileOnce(std::u16string_view pattern, std::uint32_t options, bool jit,
                                  Compile compile) {
  constexpr std::size_t kKept = 16;
  struct Compiled {
    std::u16string pattern;
    std::uint32_t options;
    bool jit;
    std::shared_ptr<Code> code;
  };
  thread_local std::vector<Compiled> kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->options == options && it->jit == jit && it->pattern == pattern) {
      std::shared_ptr<Code> code = it->code;
      std::rotate(it, it + 1, kept.end());  // the most recent last
      return code;
    }
  }
  std::shared_ptr<Code> code = compile();
  if (!code) return nullptr;
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back({std::u16string(pattern), options, jit, code});
  return code;
}

}  // namespace mlf
