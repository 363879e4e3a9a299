// Lets the window handle the messages waiting for it, at the fixed points where a long
// routine gives way. Without a window installed it does nothing.
#pragma once

#include <functional>

namespace mlf {

// Installs `hook` for the calling thread: ProcessEvents runs it there and nowhere else,
// so that a routine running on a worker thread (one site of a search over several)
// passes its pump points without touching the window.
void SetProcessEventsHook(std::function<void()> hook);
void ProcessEvents();

}  // namespace mlf
