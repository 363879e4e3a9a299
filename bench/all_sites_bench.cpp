// A search of every site at once against the same sites one after another: three sites
// on 127.0.0.1 answering after 0.2 s, 0.4 s and 0.8 s (the demo site's list layout, the
// definition in data/sites), searched through the window's real commands over libcurl.
// Figures: when the first rows are on the list, when the whole search is done, the three
// searched one by one, and how long Escape takes to end every request.
//   QT_QPA_PLATFORM=offscreen all_sites_bench [RUNS]
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/program_window.h"
#include "app/widget_names.h"
#include "app/window_event_pump.h"
#include "config/site_files.h"
#include "demo_pages.h"
#include "support/loopback_server.h"
#include "web/curl_transport.h"

namespace {

using Clock = std::chrono::steady_clock;
using mlf::testing_support::Connection;
using mlf::testing_support::LoopbackServer;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The demo site's list layout, answering after `delay`.
LoopbackServer::Script SlowListSite(std::chrono::milliseconds delay) {
  return [delay](const Connection& c, const std::string&) {
    std::this_thread::sleep_for(delay);
    const mlf::demo::DemoPage page = mlf::demo::ListLayoutPage("电影", 0);
    c.Send(mlf::testing_support::Response("200 OK", "Content-Type: " + page.contentType + "\r\n",
                                          page.body));
  };
}

// The list layout's definition, pointed at `port`.
mlf::SiteDefinition ListSite(const std::string& id, int port) {
  std::ifstream file(std::string(MLF_SITES_DIR) + "/demo-list.toml");
  std::stringstream text;
  text << file.rdbuf();
  std::string toml = text.str();
  for (std::size_t at; (at = toml.find("127.0.0.1:8080")) != std::string::npos;)
    toml.replace(at, 14, "127.0.0.1:" + std::to_string(port));
  mlf::SiteFileReading read = mlf::ParseSiteDefinition(toml, id, id + ".toml");
  if (!read.definition) {
    std::fprintf(stderr, "demo-list.toml: %s\n", read.problem->Describe().c_str());
    std::exit(1);
  }
  return *read.definition;
}

struct Sites {
  LoopbackServer fast{SlowListSite(std::chrono::milliseconds(200))};
  LoopbackServer middle{SlowListSite(std::chrono::milliseconds(400))};
  LoopbackServer slow{SlowListSite(std::chrono::milliseconds(800))};

  mlf::ProgramSettings Settings() const {
    mlf::ProgramSettings settings;
    settings.sites.sites = {ListSite("fast", fast.port()), ListSite("middle", middle.port()),
                            ListSite("slow", slow.port())};
    return settings;
  }
};

struct Timing {
  double firstRows = 0, whole = 0;
};

// One search from the chooser entry `chosen` (0: every site); with `escape`, Escape is
// pressed once the first rows are listed and `whole` is the time from it to the end.
Timing Search(const Sites& sites, int chosen, bool escape = false) {
  mlf::CurlTransport transport;
  mlf::ProgramWindow program(transport, sites.Settings());
  mlf::MainWindow& window = program.window();
  window.show();
  QCoreApplication::processEvents();
  window.findChild<QComboBox*>(QString::fromUtf8(mlf::widget_name::kSiteChooser))
      ->setCurrentIndex(chosen);
  window.findChild<QLineEdit*>(QString::fromUtf8(mlf::widget_name::kSearchBox))
      ->setText(QString::fromUtf8("电影"));
  Timing timing;
  const Clock::time_point start = Clock::now();
  Clock::time_point escaped;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.RowCount() == 0) return;
    poll.stop();
    timing.firstRows = Ms(Clock::now() - start);
    if (escape) {
      escaped = Clock::now();
      program.commands().CancelSearch();
    }
  });
  poll.start(1);
  program.commands().SearchCommand();
  timing.whole = Ms(Clock::now() - (escape ? escaped : start));
  if (timing.firstRows == 0) timing.firstRows = timing.whole;
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  mlf::InstallWindowEventPump();
  Sites sites;
  std::vector<double> first, whole, one_by_one, escape;
  for (int run = 0; run < runs; ++run) {
    Timing all = Search(sites, 0);
    first.push_back(all.firstRows);
    whole.push_back(all.whole);
    double sum = 0;
    for (int chosen : {2, 3, 4}) sum += Search(sites, chosen).whole;
    one_by_one.push_back(sum);
    escape.push_back(Search(sites, 0, true).whole);
  }
  std::printf("three sites answering after 200, 400 and 800 ms (median of %d runs)\n", runs);
  std::printf("  every site at once: first rows listed %7.1f ms, whole search %7.1f ms\n",
              Median(first), Median(whole));
  std::printf("  one site after another:                       whole    %7.1f ms\n",
              Median(one_by_one));
  std::printf("  Escape after the first rows: every request ended in %.1f ms\n", Median(escape));
  return 0;
}
