// Several sites searched at once over loopback: each site's answer handed over as soon as
// it came, a refused or slow site holding up no other, and every request ended on cancel.
#include <gtest/gtest.h>

#include <future>

#include "event_pump/event_pump.h"
#include "scrape/several_sites_search.h"
#include "support/loopback_server.h"
#include "support/result_entries.h"
#include "support/test_text.h"
#include "text/code_page.h"
#include "web/curl_transport.h"

namespace mlf {
namespace {

using testing_support::Connection;
using testing_support::LoopbackServer;
using testing_support::Response;

SiteDefinition ListSite(const std::string& id, const std::string& hostAndPort) {
  SiteDefinition site;
  site.id = id;
  site.name = id + "站";
  site.searchUrl = "http://" + hostAndPort + "/s?q={keyword}";
  site.encoding = "UTF-8";
  site.entryPattern = R"re(<li><a href="(?<magnet>[^"]*)">(?<name>[^<]*)</a></li>)re";
  return site;
}

std::string Entry(const std::string& link, const std::string& name) {
  return "<li><a href=\"" + link + "\">" + name + "</a></li>\n";
}

std::string Page(const std::string& entries) {
  return Response("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                  "<html><body><ul>\n" + entries + "</ul></body></html>");
}

TransportMaker Curl() {
  return [] { return std::make_unique<CurlTransport>(); };
}

SearchSettings Settings() {
  SearchSettings settings;
  settings.timeoutSeconds = 10;
  return settings;
}

// The slow site answers only once the fast site's answer has been handed over, so the
// order proves the fast rows came first; a refused site fails alone with its reason.
TEST(SearchSeveralSites, EachSiteAnsweredAsItEndsAndAFailureHoldsNoOtherUp) {
  std::promise<void> fast_handed_over;
  std::shared_future<void> released = fast_handed_over.get_future().share();
  LoopbackServer fast(
      [](const Connection& c, const std::string&) { c.Send(Page(Entry("magnet:?xt=1", "一"))); });
  LoopbackServer slow([released](const Connection& c, const std::string&) {
    released.wait_for(std::chrono::seconds(5));
    c.Send(Page(Entry("magnet:?xt=2", "二") + Entry("magnet:?xt=3", "三")));
  });
  const SiteDefinition a = ListSite("a", "127.0.0.1:" + std::to_string(fast.port()));
  const SiteDefinition b = ListSite("b", "127.0.0.1:" + std::to_string(slow.port()));
  const SiteDefinition c = ListSite("c", "127.0.0.1:1");
  std::vector<std::string> order;
  int events = 0;
  SetProcessEventsHook([&] { ++events; });
  std::vector<SiteAnswer> answers = SearchSeveralSites(
      {{"b", "b站", &b}, {"a", "a站", &a}, {"c", "c站", &c}}, Settings(), G("电影"), 1, Curl(),
      [&](SiteAnswer& answer) {
        order.push_back(answer.id);
        if (answer.id == "a") fast_handed_over.set_value();
      },
      [] { return true; });
  SetProcessEventsHook(nullptr);

  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), "b");
  EXPECT_EQ(answers.back().id, "b");
  for (const SiteAnswer& answer : answers) {
    if (answer.id == "a") {
      EXPECT_TRUE(answer.Answered());
      ASSERT_EQ(answer.rows.size(), 1u);
      EXPECT_EQ(answer.rows[0].Name, G("一"));
      EXPECT_EQ(answer.outcome.reading.pageListLength, 1);
    } else if (answer.id == "b") {
      ASSERT_EQ(answer.rows.size(), 2u);
      EXPECT_EQ(answer.rows[1].MagnetLink, "magnet:?xt=3"_t);
      EXPECT_FALSE(answer.LayoutAlarm());
    } else {
      EXPECT_EQ(answer.outcome.response.failure, WebFailure::kSendFailed);
      EXPECT_EQ(answer.outcome.response.failureReason, G("连接被拒绝：127.0.0.1:1"));
      EXPECT_FALSE(answer.Answered());
      EXPECT_TRUE(answer.rows.empty());
    }
    EXPECT_TRUE(answer.outcome.pageText.empty());
  }
  // The sites' requests ran on threads of their own and never pumped the window.
  EXPECT_EQ(events, 0);
}

// A watcher that says stop ends every request still running; the server sees its
// connection closed, and the site answers as cancelled.
TEST(SearchSeveralSites, AWatcherThatSaysStopEndsEveryRequest) {
  std::atomic<int> hung_up{0};
  auto silent = [&hung_up](const Connection& c, const std::string&) {
    if (c.WaitForHangUp(std::chrono::seconds(5))) ++hung_up;
  };
  LoopbackServer first(silent), second(silent);
  const SiteDefinition a = ListSite("a", "127.0.0.1:" + std::to_string(first.port()));
  const SiteDefinition b = ListSite("b", "127.0.0.1:" + std::to_string(second.port()));
  int watched = 0;
  std::vector<SiteAnswer> answers =
      SearchSeveralSites({{"a", "a站", &a}, {"b", "b站", &b}}, Settings(), G("x"), 1, Curl(),
                         nullptr, [&] { return ++watched < 5; });
  ASSERT_EQ(answers.size(), 2u);
  for (const SiteAnswer& answer : answers) {
    EXPECT_TRUE(answer.Cancelled()) << answer.id;
    EXPECT_TRUE(answer.rows.empty());
  }
  EXPECT_EQ(watched, 5);  // not asked again once it said stop
  for (int i = 0; i < 100 && hung_up < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(hung_up, 2);
}

// The built-in layout is one of the sites too, at the settings' host; a page that is
// not understood raises the layout alarm for its site only.
TEST(SearchSeveralSites, TheBuiltInSiteAndALayoutAlarm) {
  LoopbackServer builtin([](const Connection& c, const std::string&) {
    const std::string page =
        testing_support::ResultEntryHtml("magnet:?xt=9", "nine") + "totalPages:3,";
    c.Send(Response("200 OK", "", TextFromUtf8(page).bytes()));  // GBK, as the site sends it
  });
  LoopbackServer changed(
      [](const Connection& c, const std::string&) { c.Send(Page("<p>new layout</p>")); });
  const SiteDefinition d = ListSite("d", "127.0.0.1:" + std::to_string(changed.port()));
  SearchSettings settings = Settings();
  settings.siteHost = B("127.0.0.1:" + std::to_string(builtin.port()));
  std::vector<SiteAnswer> answers =
      SearchSeveralSites({{"builtin", "内置站点", nullptr}, {"d", "d站", &d}}, settings, G("x"), 1,
                         Curl(), nullptr, nullptr);
  ASSERT_EQ(answers.size(), 2u);
  for (const SiteAnswer& answer : answers) {
    if (answer.id == "builtin") {
      ASSERT_EQ(answer.rows.size(), 1u);
      EXPECT_EQ(answer.rows[0].Name, "nine"_t);
      EXPECT_EQ(answer.outcome.reading.totalPages, 3);
      EXPECT_FALSE(answer.LayoutAlarm());
    } else {
      EXPECT_TRUE(answer.Answered());
      EXPECT_TRUE(answer.LayoutAlarm());
    }
  }
}

}  // namespace
}  // namespace mlf
