// One search of the site over a scripted client: the address it asks for, the options
// it carries, and what it reads of the page.
#include <gtest/gtest.h>

#include "scrape/result_columns.h"
#include "scrape/site_search.h"
#include "support/scrape_fixture.h"
#include "support/scripted_transport.h"
#include "support/test_text.h"
#include "text/text_ops.h"

namespace mlf {
namespace {

using testing_support::ScriptedTransport;

SiteSearch Search(int page) {
  SiteSearch search;
  search.settings.siteHost = "127.0.0.1:8080"_t;
  search.settings.proxy = "127.0.0.1:3128"_t;
  search.settings.timeoutSeconds = 7;
  search.keyword = G("电影");
  search.page = page;
  return search;
}

TEST(SiteSearch, FetchesThePageAndReadsIt) {
  ScriptedTransport transport;
  transport.bodyChunks = {SavedResultPage().bytes()};
  PatternMatcher matcher;
  SearchOutcome outcome = RunSiteSearch(Search(1), transport, matcher);

  EXPECT_EQ(outcome.address.bytes(), "http://127.0.0.1:8080/search?keyword=\xB5\xE7\xD3\xB0&p=1");
  EXPECT_EQ(transport.objectName, u"/search?keyword=电影&p=1");
  EXPECT_EQ(transport.proxy, u"http=127.0.0.1:3128");
  EXPECT_EQ(transport.timeouts, std::vector<int>(4, 7000));
  EXPECT_EQ(outcome.response.httpStatus, 200);
  EXPECT_EQ(outcome.pageText, SavedResultPage());
  EXPECT_EQ(outcome.reading.totalPages, 25);
  ASSERT_EQ(outcome.reading.rowCount, 3);
  ResultRow first = ResultRowAt(matcher, 1);
  EXPECT_EQ(ResultCellText(first, kFileCountColumn, Text{}), Concat(first.FileCount, G("个文件")));
  EXPECT_EQ(ResultCellText(first, kRowNumberColumn, "1"_t), "1"_t);
}

TEST(SiteSearch, PageCountOnlyOnPageOneAndNothingFromAFailure) {
  ScriptedTransport transport;
  transport.bodyChunks = {SavedResultPage().bytes()};
  PatternMatcher matcher;
  EXPECT_EQ(RunSiteSearch(Search(2), transport, matcher).reading.totalPages, std::nullopt);

  ScriptedTransport refusing;
  refusing.failAt = "Send";
  SearchOutcome failed = RunSiteSearch(Search(1), refusing, matcher);
  EXPECT_EQ(failed.response.failure, WebFailure::kSendFailed);
  EXPECT_TRUE(failed.pageText.empty());
  EXPECT_EQ(failed.reading.totalPages, 0);
  EXPECT_EQ(failed.reading.rowCount, 0);
}

}  // namespace
}  // namespace mlf
