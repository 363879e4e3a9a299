#include "scrape/site_search.h"

#include <algorithm>
#include <cmath>

#include "scrape/builtin_site.h"
#include "scrape/result_extraction.h"
#include "text/text_numbers.h"
#include "text/text_search.h"
#include "web/web_request.h"

namespace mlf {

RequestOptions SearchRequestOptions(const SearchSettings& settings, const Text& url) {
  RequestOptions options;
  options.url = url;
  options.proxy = settings.proxy;
  options.proxyUserName = settings.proxyUserName;
  options.proxyPassword = settings.proxyPassword;
  options.timeoutSeconds = settings.timeoutSeconds;
  return options;
}

int PageListLength(double claim) {
  return std::isfinite(claim) && claim >= 1
             ? ToInteger(std::min(claim, static_cast<double>(kMaxPageListEntries)))
             : 0;
}

PageReading ReadResultPage(const Text& pageText, PatternMatcher& matcher, bool withPageCount) {
  PageReading reading;
  if (withPageCount) {
    const double claim = ExtractPageClaim(pageText, PageCountMarker());
    reading.claimedPages = claim;
    reading.totalPages = ToInteger(claim);  // as ExtractPageField gives it
    reading.pageListLength = PageListLength(claim);
  }
  reading.rowCount = MatchResultRows(matcher, pageText);
  reading.stop = matcher.Stopped();
  reading.understood = pageText.empty() || reading.rowCount > 0 ||
                       FindText(pageText, PageCountMarker(), 1, CaseSensitivity::kSensitive) != -1;
  return reading;
}

bool LayoutMayHaveChanged(const PageReading& reading, std::optional<int> httpStatus) {
  return !reading.understood && (!httpStatus || (*httpStatus >= 200 && *httpStatus < 300));
}

SiteEnding EndingOf(const SearchOutcome& outcome, bool patternRefused) {
  const ResponseOutputs& response = outcome.response;
  if (outcome.Cancelled()) return SiteEnding::kCancelled;
  if (response.failure) return SiteEnding::kFailed;
  if (response.httpStatus == 0) return SiteEnding::kNoResponseHeaders;
  if (response.httpStatus >= 400) return SiteEnding::kHttpError;
  if (outcome.reading.stop == RunStop::kOutOfTime) return SiteEnding::kPageTooComplex;
  if (patternRefused) return SiteEnding::kPatternRefused;
  if (LayoutMayHaveChanged(outcome.reading, response.httpStatus)) return SiteEnding::kLayoutAlarm;
  return SiteEnding::kRows;
}

SearchOutcome RunSiteSearch(const SiteSearch& search, HttpTransport& transport,
                            PatternMatcher& matcher) {
  SearchOutcome outcome;
  outcome.address = BuildQueryAddress(search.settings.siteHost, search.keyword, search.page);
  RequestOptions options = SearchRequestOptions(search.settings, outcome.address);
  outcome.pageText = WebRequest(options, outcome.response, transport);
  // A search reads the page text; the body's bytes would double what a large page holds
  // while it is matched.
  ByteSet().swap(outcome.response.body);
  // A cancelled search read nothing: the matcher keeps the rows it had.
  if (outcome.Cancelled()) return outcome;
  outcome.reading = ReadResultPage(outcome.pageText, matcher, search.page == 1);
  return outcome;
}

}  // namespace mlf
