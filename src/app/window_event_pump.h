// The event pump of the window: the fixed points where long routines give way run Qt's
// event loop, at most every 15 ms. A page of thousands of rows calls it thousands of
// times; handling events once a frame keeps the window live without spending the time
// of the listing on it.
#pragma once

namespace mlf {

void InstallWindowEventPump();

}  // namespace mlf
