#include "event_pump/event_pump.h"

namespace mlf {

namespace {

// Each thread's own hook: a worker thread, which installs none, never runs the window's.
thread_local std::function<void()> hook;

}  // namespace

void SetProcessEventsHook(std::function<void()> installed) {
  hook = std::move(installed);
}

void ProcessEvents() {
  if (hook) hook();
}

}  // namespace mlf
