#include "app/window_event_pump.h"

#include <QCoreApplication>
#include <chrono>

#include "event_pump/event_pump.h"

namespace mlf {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kInterval = std::chrono::milliseconds(15);

}  // namespace

void InstallWindowEventPump() {
  SetProcessEventsHook([last = Clock::time_point{}]() mutable {
    if (Clock::now() - last < kInterval) return;
    // A quit request stays queued for the loop, so closing the window during a search
    // ends the program once the search has returned.
    QCoreApplication::processEvents();
    last = Clock::now();
  });
}

}  // namespace mlf
