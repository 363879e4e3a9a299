#include "scrape/site_search.h"

#include "scrape/result_extraction.h"
#include "scrape/search_site.h"
#include "web/web_request.h"

namespace mlf {

PageReading ReadResultPage(const Text& pageText, PatternMatcher& matcher, bool withPageCount) {
  PageReading reading;
  if (withPageCount) reading.totalPages = ExtractPageField(pageText, PageCountMarker());
  reading.rowCount = MatchResultRows(matcher, pageText);
  return reading;
}

SearchOutcome RunSiteSearch(const SiteSearch& search, HttpTransport& transport,
                            PatternMatcher& matcher) {
  SearchOutcome outcome;
  RequestOptions options;
  const SearchSettings& settings = search.settings;
  options.url = outcome.address = BuildQueryAddress(settings.siteHost, search.keyword, search.page);
  options.proxy = settings.proxy;
  options.proxyUserName = settings.proxyUserName;
  options.proxyPassword = settings.proxyPassword;
  options.timeoutSeconds = settings.timeoutSeconds;
  outcome.pageText = WebRequest(options, outcome.response, transport);
  outcome.reading = ReadResultPage(outcome.pageText, matcher, search.page == 1);
  return outcome;
}

}  // namespace mlf
