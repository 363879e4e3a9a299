#include "app/program_window.h"

namespace mlf {

ProgramWindow::ProgramWindow(HttpTransport& transport, ProgramSettings settings)
    : commands_(window_, state_.state, transport, std::move(settings)) {}

}  // namespace mlf
