#include "app/program_window.h"

#include "web/curl_transport.h"

namespace mlf {

ProgramWindow::ProgramWindow(HttpTransport& transport, ProgramSettings settings)
    : commands_(window_, state_.state, transport, std::move(settings),
                [] { return std::make_unique<CurlTransport>(); }) {}

}  // namespace mlf
