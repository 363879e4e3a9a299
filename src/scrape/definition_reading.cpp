#include "scrape/definition_reading.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "scrape/builtin_site.h"
#include "text/ascii.h"
#include "text/code_page.h"
#include "text/text_numbers.h"
#include "text/text_ops.h"
#include "text/text_search.h"
#include "web/charset_decoder.h"
#include "web/page_decoding.h"
#include "web/web_failure.h"
#include "web/web_request.h"

namespace mlf {

namespace {

std::string ReplaceAll(std::string text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

PatternOptions OptionsOf(const SiteDefinition& site) {
  return {.caseSensitive = site.caseSensitive, .multiline = site.multiline, .namedGroups = true};
}

// How far after '&' a reference's ';' may be: a name of up to nine units ("#x10FFFF" and
// the named ones fit) and the ';'.
constexpr std::size_t kLongestReference = 10;

// The code point a reference names ("amp", "#26085", "#x65E5"), or 0.
char32_t ReferencedCharacter(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, char32_t> kNamed[] = {
      {u"amp", U'&'},   {u"lt", U'<'},   {u"gt", U'>'},   {u"quot", U'"'},
      {u"apos", U'\''}, {u"nbsp", 0xA0}, {u"copy", 0xA9}, {u"middot", 0xB7},
  };
  if (name.size() > 1 && name[0] == u'#') {
    const bool hex = name[1] == u'x' || name[1] == u'X';
    std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return 0;
    char32_t value = 0;
    for (char16_t c : digits) {
      int digit = IsAsciiDigit(c)                 ? c - u'0'
                  : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                  : -1;
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) ? value : 0;
  }
  for (const auto& [known, character] : kNamed) {
    if (name == known) return character;
  }
  return 0;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsGbk(std::string_view charset) {
  const std::string lower = AsciiLower(charset);
  return lower == "gbk" || lower == "gb2312";
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u3000';
}

// The group's text, or empty when the pattern has no such group.
Text Group(const PatternMatcher& matcher, int index, const char* name) {
  int group = matcher.GroupNumber(name);
  return group < 1 ? Text{} : DecodeReferencesAndTrim(matcher.SubmatchText(index, group));
}

}  // namespace

Text DefinitionQueryAddress(const SiteDefinition& site, const Text& keyword, int page) {
  std::optional<std::string> bytes = EncodeCharset(keyword, site.encoding);
  if (!bytes) return {};
  std::string encoded;
  for (unsigned char byte : *bytes) {
    if (IsUrlUnreserved(byte)) {
      encoded += static_cast<char>(byte);
    } else {
      AppendPercentEncoded(encoded, byte);
    }
  }
  std::string address = ReplaceAll(site.searchUrl, "{keyword}", encoded);
  address = ReplaceAll(address, "{page}", std::to_string(std::int64_t{site.firstPage} + page - 1));
  return TextFromUtf8(address);
}

Text KeywordProblem(const SiteDefinition& site, const Text& keyword) {
  std::u16string unheld;
  if (EncodeCharset(keyword, site.encoding, &unheld) || unheld.empty()) return {};
  return Concat(TextFromUtf8("关键词中的“"), FromUtf16(unheld),
                TextFromUtf8("”无法用站点的字符集 " + site.encoding + " 写出"));
}

Text DecodeReferencesAndTrim(const Text& text) {
  const std::u16string units = ToUtf16(text.view());
  std::u16string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'&') {
      // A reference is short: only the next few units are looked at, so a cell of a
      // million '&' costs a million short looks, not a million searches to its end.
      const std::u16string_view near = std::u16string_view(units).substr(i + 1, kLongestReference);
      const std::size_t length = near.find(u';');
      if (length != std::u16string_view::npos) {
        if (char32_t c = ReferencedCharacter(near.substr(0, length))) {
          AppendCodePoint(out, c);
          i += length + 1;
          continue;
        }
      }
    }
    out += units[i];
  }
  std::size_t begin = 0, end = out.size();
  while (begin < end && IsBlank(out[begin])) ++begin;
  while (end > begin && IsBlank(out[end - 1])) --end;
  return FromUtf16(std::u16string_view(out).substr(begin, end - begin));
}

DefinitionReading ReadDefinitionPage(const SiteDefinition& site, const Text& pageText,
                                     PatternMatcher& matcher, bool withPageCount) {
  DefinitionReading result;
  PageReading& reading = result.reading;
  // One budget for the page: the patterns after the first get what the first left.
  const auto started = std::chrono::steady_clock::now();
  auto budget_left = [&] {
    MatchBudget left = matcher.Budget();
    left.time -= std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    left.time = std::max(left.time, std::chrono::milliseconds(0));
    return left;
  };
  auto stopped = [&](const PatternMatcher& run) {
    if (run.Stopped() != RunStop::kNone) reading.stop = run.Stopped();
    return reading.stop != RunStop::kNone;
  };
  // The count where the site puts it; a site that says nothing of its pages has one.
  bool count_found = false;
  double claim = 1;
  if (!site.pageCountMarker.empty()) {
    const Text marker = TextFromUtf8(site.pageCountMarker);
    count_found = FindText(pageText, marker, 1, CaseSensitivity::kSensitive) != -1;
    claim = ExtractPageClaim(pageText, marker);
  } else if (!site.pageCountPattern.empty()) {
    PatternMatcher pages;
    pages.SetBudget(budget_left());
    if (!pages.Create(TextFromUtf8(site.pageCountPattern), pageText, OptionsOf(site)) &&
        !stopped(pages)) {
      result.refusal = "page_count_pattern: refused by the pattern engine";
    }
    if (reading.stop != RunStop::kNone) return result;
    count_found = pages.MatchCount() > 0;
    claim = count_found ? ToNumber(pages.SubmatchText(1, pages.GroupNumber("pages"))) : 0;
  }
  if (withPageCount) {
    reading.claimedPages = claim;
    reading.totalPages = ToInteger(claim);
    reading.pageListLength = PageListLength(claim);
  }
  const MatchBudget whole = matcher.Budget();
  matcher.SetBudget(budget_left());
  const bool created = matcher.Create(TextFromUtf8(site.entryPattern), pageText, OptionsOf(site));
  matcher.SetBudget(whole);
  if (!created && !stopped(matcher)) {
    result.refusal = "entry_pattern: refused by the pattern engine";
  }
  if (reading.stop != RunStop::kNone) return result;
  reading.rowCount = matcher.MatchCount();
  bool empty_result = false;
  if (!site.noResultsPattern.empty() && reading.rowCount == 0) {
    PatternMatcher none;
    none.SetBudget(budget_left());
    if (!none.Create(TextFromUtf8(site.noResultsPattern), pageText, OptionsOf(site)) &&
        !stopped(none)) {
      result.refusal = "no_results_pattern: refused by the pattern engine";
    }
    if (reading.stop != RunStop::kNone) return result;
    empty_result = none.MatchCount() > 0;
  }
  // With a no-results pattern, a page count alone does not prove the page was read.
  reading.understood = pageText.empty() || reading.rowCount > 0 || empty_result ||
                       (site.noResultsPattern.empty() && count_found);
  return result;
}

DefinitionSearchOutcome RunDefinitionSearch(const SiteDefinition& site,
                                            const SearchSettings& settings, const Text& keyword,
                                            int page, HttpTransport& transport,
                                            PatternMatcher& matcher) {
  DefinitionSearchOutcome result;
  SearchOutcome& outcome = result.outcome;
  // Never a substitute on the wire in place of what the user typed.
  if (Text problem = KeywordProblem(site, keyword); !problem.empty()) {
    outcome.response.failure = WebFailure::kBadAddress;
    outcome.response.statusText = WebFailureMessage(WebFailure::kBadAddress);
    outcome.response.failureReason = std::move(problem);
    return result;
  }
  outcome.address = DefinitionQueryAddress(site, keyword, page);
  RequestOptions options = SearchRequestOptions(settings, outcome.address);
  outcome.pageText = WebRequest(options, outcome.response, transport);
  if (outcome.Cancelled()) return result;
  if (!outcome.response.failure && !IsGbk(site.encoding)) {
    // Read again in the site's charset, unless the page or the response names another.
    const Text header = CharsetFromContentType(outcome.response.rawHeaders);
    PatternMatcher declaration;
    outcome.pageText = DecodePageText(outcome.response.body, declaration,
                                      header.empty() ? TextFromUtf8(site.encoding) : header);
  }
  ByteSet().swap(outcome.response.body);
  DefinitionReading read = ReadDefinitionPage(site, outcome.pageText, matcher, page == 1);
  outcome.reading = read.reading;
  result.refusal = std::move(read.refusal);
  return result;
}

ResultRow DefinitionRowAt(const PatternMatcher& matcher, int index) {
  return {.Name = Group(matcher, index, "name"),
          .MagnetLink = Group(matcher, index, "magnet"),
          .FileCount = Group(matcher, index, "files"),
          .Size = Group(matcher, index, "size"),
          .Date = Group(matcher, index, "date")};
}

}  // namespace mlf
