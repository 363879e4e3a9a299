#include "event_pump/event_pump.h"

#include <atomic>
#include <thread>

namespace mlf {

namespace {

std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}

// The thread the hook was installed on; other threads never read the hook.
std::atomic<std::thread::id>& HookThread() {
  static std::atomic<std::thread::id> thread;
  return thread;
}

}  // namespace

void SetProcessEventsHook(std::function<void()> hook) {
  Hook() = std::move(hook);
  HookThread().store(std::this_thread::get_id());
}

void ProcessEvents() {
  if (HookThread().load() != std::this_thread::get_id()) return;
  if (const auto& hook = Hook()) hook();
}

}  // namespace mlf
