// How long the window takes to list a page through the real commands: from the click on
// 搜索 to the moment a new search can start, for pages of 20, 1,000, 5,000 and 100,000
// entries (of which the window lists the first 10,000), and the process's peak memory.
// Offscreen, over libcurl, from a site on 127.0.0.1 that serves the generated pages.
//   QT_QPA_PLATFORM=offscreen window_bench [RUNS]
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/program_window.h"
#include "app/widget_names.h"
#include "app/window_event_pump.h"
#include "config/settings.h"
#include "result_page_generator.h"
#include "support/loopback_server.h"
#include "web/curl_transport.h"

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  long rss_before_last = 0;
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  mlf::InstallWindowEventPump();
  std::printf("%-10s %12s %12s   (%d runs)\n", "entries", "median ms", "min ms", runs);
  for (int entries : {20, 1000, 5000, 100000}) {
    const mlf::Text page = mlf::GenerateResultPage(entries, 200);
    mlf::testing_support::LoopbackServer site(mlf::testing_support::ReplyWith(
        mlf::testing_support::Response("200 OK", "Content-Type: text/html\r\n", page.bytes())));
    std::vector<double> times;
    rss_before_last = ResidentKiB();
    for (int run = 0; run < runs; ++run) {
      mlf::CurlTransport transport;
      mlf::ProgramSettings settings;
      settings.search.siteHost = mlf::Text::FromBytes("127.0.0.1:" + std::to_string(site.port()));
      mlf::ProgramWindow program(transport, settings);
      mlf::MainWindow& window = program.window();
      window.show();
      QCoreApplication::processEvents();
      window.findChild<QLineEdit*>(QString::fromUtf8(mlf::widget_name::kSearchBox))
          ->setText("bench");
      auto start = std::chrono::steady_clock::now();
      program.commands().SearchCommand();
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      const int listed = std::min(entries, mlf::kMaxListedRows);
      if (window.RowCount() != listed) {
        std::fprintf(stderr, "listed %d rows, not %d\n", window.RowCount(), listed);
        return 1;
      }
    }
    std::sort(times.begin(), times.end());
    std::printf("%-10d %12.1f %12.1f\n", entries, times[times.size() / 2], times.front());
  }
  // The served pages live in this process too: the window's own share is the peak less
  // what the last page's server held before the searches.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.0f MB, of which %.0f MB before the last searches\n",
              usage.ru_maxrss / 1024.0, rss_before_last / 1024.0);
  return 0;
}
