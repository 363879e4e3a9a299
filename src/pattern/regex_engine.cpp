#include "pattern/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mlf {

namespace {

// Enough for any real page (a 1,000-entry page needs a small fraction of it), small
// enough that a pattern that backtracks without end gives up within about a second.
constexpr uint32_t kMatchLimit = 20'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 16 * 1024 * 1024;
// How often a run asks its caller whether to go on: often enough that a stop is heard at
// once, seldom enough that asking costs nothing.
constexpr auto kAskEvery = std::chrono::milliseconds(5);

struct JitStack {
  pcre2_jit_stack* stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  ~JitStack() { pcre2_jit_stack_free(stack); }
};

PCRE2_SPTR16 Units(std::u16string_view s) {
  return reinterpret_cast<PCRE2_SPTR16>(s.data());
}

// A compiled pattern, shared by the engines that run it.
using SharedCode = std::shared_ptr<pcre2_code>;

// The patterns this thread compiled last, by pattern and options: a page is read with the
// same few patterns over and over, and compiling one (JIT and all) costs about as much as
// running it over a whole page.
struct CompiledPattern {
  std::u16string pattern;
  uint32_t options;
  bool jit;
  SharedCode code;
};
constexpr std::size_t kCompiledPatternsKept = 16;

SharedCode CompileOnce(std::u16string_view pattern, uint32_t options, bool jit, int* errorCode,
                       PCRE2_SIZE* errorOffset) {
  thread_local std::vector<CompiledPattern> kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->options == options && it->jit == jit && it->pattern == pattern) {
      SharedCode code = it->code;
      std::rotate(it, it + 1, kept.end());  // the most recent last
      return code;
    }
  }
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) return nullptr;
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  SharedCode code(
      pcre2_compile(Units(pattern), pattern.size(), options, errorCode, errorOffset, context),
      pcre2_code_free);
  pcre2_compile_context_free(context);
  if (!code) return nullptr;
  // The interpreter runs if JIT fails.
  if (jit) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  if (kept.size() == kCompiledPatternsKept) kept.erase(kept.begin());
  kept.push_back({std::u16string(pattern), options, jit, code});
  return code;
}

}  // namespace

struct RegexEngine::Handles {
  SharedCode code;
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;
  int groups = 0;

  ~Handles() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }
};

RegexEngine::RegexEngine(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
RegexEngine::~RegexEngine() = default;

std::unique_ptr<RegexEngine> RegexEngine::Compile(std::u16string_view enginePattern,
                                                  Settings settings, std::u16string* problem,
                                                  std::size_t* problemOffset) {
  // Code units, not UTF: subjects may hold unpaired surrogates and offsets count units.
  // A name may name two groups: two shapes of a row in one pattern.
  uint32_t options = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DUPNAMES;
  if (settings.ignoreCase) options |= PCRE2_CASELESS;  // ASCII letters only, without UCP
  if (!settings.multiline) options |= PCRE2_DOLLAR_ENDONLY;

  auto handles = std::make_unique<Handles>();
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  handles->code = CompileOnce(enginePattern, options, settings.jit, &error_code, &error_offset);
  if (handles->code == nullptr) {
    if (problemOffset != nullptr) *problemOffset = error_offset;
    if (problem != nullptr) {
      PCRE2_UCHAR16 message[256];
      const int length = pcre2_get_error_message(error_code, message, 256);
      problem->assign(reinterpret_cast<const char16_t*>(message),
                      length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    return nullptr;
  }

  uint32_t captures = 0;
  pcre2_pattern_info(handles->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  handles->groups = static_cast<int>(captures);
  handles->context = pcre2_match_context_create(nullptr);
  handles->data = pcre2_match_data_create_from_pattern(handles->code.get(), nullptr);
  if (handles->context == nullptr || handles->data == nullptr) return nullptr;
  pcre2_set_match_limit(handles->context, kMatchLimit);
  pcre2_set_depth_limit(handles->context, kDepthLimit);
  pcre2_set_heap_limit(handles->context, kHeapLimitKiB);
  thread_local JitStack jit_stack;
  // The stack belongs to the thread; matchers are used on the thread that made them.
  pcre2_jit_stack_assign(handles->context, nullptr, jit_stack.stack);
  return std::unique_ptr<RegexEngine>(new RegexEngine(std::move(handles)));
}

int RegexEngine::GroupCount() const {
  return handles_->groups;
}

std::u16string RegexEngine::GroupName(int number) const {
  uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR16 table = nullptr;
  pcre2_pattern_info(handles_->code.get(), PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(handles_->code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(handles_->code.get(), PCRE2_INFO_NAMETABLE, &table);
  // Each entry: the group's number in one code unit, then its name, zero-terminated.
  for (uint32_t i = 0; table != nullptr && i < count; ++i) {
    PCRE2_SPTR16 entry = table + i * entry_size;
    if (static_cast<int>(entry[0]) == number) {
      return std::u16string(reinterpret_cast<const char16_t*>(entry + 1));
    }
  }
  return {};
}

std::vector<int> RegexEngine::GroupNumbers(std::u16string_view name) const {
  std::vector<int> numbers;
  for (int number = 1; number <= handles_->groups; ++number) {
    if (GroupName(number) == name) numbers.push_back(number);
  }
  return numbers;
}

int RegexEngine::GroupNumber(std::u16string_view name) const {
  std::u16string terminated(name);  // the engine reads a zero-terminated name
  int number = pcre2_substring_number_from_name(handles_->code.get(), Units(terminated));
  return number > 0 ? number : -1;
}

std::optional<MatchList> RegexEngine::FindAll(std::u16string_view subject, bool global,
                                              const RunLimits& limits) const {
  using Clock = std::chrono::steady_clock;
  MatchList list(handles_->groups, limits.keptMatches);
  const std::size_t pairs = static_cast<std::size_t>(handles_->groups) + 1;
  std::vector<std::int32_t> spans(2 * pairs);
  Clock::time_point asked_at = Clock::now();
  std::size_t start = 0;
  while (start <= subject.size()) {
    // Between two searches: the run's own time, and the caller's word now and then.
    const Clock::time_point now = Clock::now();
    if (now >= limits.deadline) {
      list.stop = RunStop::kOutOfTime;
      break;
    }
    if (limits.keepGoing && now - asked_at >= kAskEvery) {
      asked_at = now;
      if (!limits.keepGoing()) {
        list.stop = RunStop::kCancelled;
        break;
      }
    }
    // The whole subject each time, so that ^, \b and lookbehinds see the text before start.
    int rc = pcre2_match(handles_->code.get(), Units(subject), subject.size(), start, 0,
                         handles_->data, handles_->context);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
        rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      // One search past the engine's limits: this subject is too much for the pattern.
      list.stop = RunStop::kOutOfTime;
      break;
    }
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(handles_->data);
    for (std::size_t k = 0; k < 2 * pairs; ++k) {
      // Groups past the highest one that took part are unset; rc counts the set prefix.
      bool set = k / 2 < static_cast<std::size_t>(rc) && ovector[k] != PCRE2_UNSET;
      spans[k] = set ? static_cast<std::int32_t>(ovector[k]) : -1;
    }
    list.Append(spans.data());
    if (!global) break;
    std::size_t match_begin = ovector[0], match_end = ovector[1];
    start = match_end > match_begin ? match_end : match_end + 1;
  }
  return list;
}

}  // namespace mlf
