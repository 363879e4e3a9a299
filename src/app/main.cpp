// 觅链坊: the entry routine. Sets up the toolkit, reads where to search, builds the
// shared state, shows the window and runs the message loop; the state is released when
// the loop has ended.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/window_event_pump.h"
#include "scrape/search_site.h"
#include "text/fatal_error.h"
#include "web/curl_transport.h"

namespace {

// MILIANFANG_SITE (host or host:port) points the program at another site with the same
// page layout.
mlf::SearchSettings ReadSearchSettings() {
  mlf::SearchSettings settings;
  const char* site = std::getenv("MILIANFANG_SITE");
  settings.siteHost =
      site != nullptr && *site != '\0' ? mlf::Text::FromBytes(site) : mlf::DefaultSiteHost();
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "milianfang " MLF_VERSION "\n";
      return 0;
    }
  }
  QApplication application(argc, argv);
  mlf::SetFatalErrorReporter([](const mlf::Text& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"), mlf::ToQString(message),
                    QMessageBox::Ok);
    box.exec();
  });
  mlf::InstallWindowEventPump();

  mlf::AppState state;
  mlf::ConstructGlobals(state);
  struct ExitRoutineAtEnd {
    mlf::AppState& state;
    ~ExitRoutineAtEnd() { mlf::ExitRoutine(state); }
  } exit_routine{state};

  mlf::CurlTransport transport;
  mlf::MainWindow window;
  mlf::Commands commands(window, state, transport, ReadSearchSettings());
  window.CentreOnScreen();
  window.show();
  return application.exec();
}
