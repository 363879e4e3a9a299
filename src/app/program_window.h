// The window with everything it works with, assembled in one place for the program, the
// benchmark, the screenshot tool and the tests: the program state (its globals built on
// the way in and released last on the way out), the window, and its commands searching
// through `transport` with `settings`.
#pragma once

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/window_commands.h"
#include "config/settings.h"
#include "web/http_transport.h"

namespace mlf {

// Makes libcurl clients.
TransportMaker CurlTransports();

class ProgramWindow {
 public:
  // The search of every site at once makes a client a site with `makeTransport` (libcurl's
  // unless a test scripts them).
  ProgramWindow(HttpTransport& transport, ProgramSettings settings,
                TransportMaker makeTransport = CurlTransports());
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  AppState& state() { return state_.state; }
  MainWindow& window() { return window_; }
  WindowCommands& commands() { return commands_; }

 private:
  // The state outlives the window and its commands, which are destroyed first.
  struct OwnedState {
    AppState state;
    OwnedState() { ConstructGlobals(state); }
    ~OwnedState() { ExitRoutine(state); }
  };

  OwnedState state_;
  MainWindow window_;
  WindowCommands commands_;
};

}  // namespace mlf
