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

class ProgramWindow {
 public:
  ProgramWindow(HttpTransport& transport, ProgramSettings settings);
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
