#include <iostream>

#include "cli/commands.h"
#include "text/code_page.h"

namespace mlf {

void WarnWhenNotUnderstood(const PageReading& reading) {
  if (!reading.understood) std::cerr << "milianfang-cli: " << kLayoutWarningUtf8 << '\n';
}

bool ReportFetchFailure(const ResponseOutputs& outputs) {
  if (!outputs.failure && outputs.httpStatus != 0) return false;
  std::cerr << "milianfang-cli: ";
  if (!outputs.failure) {
    std::cerr << "no response headers\n";
    return true;
  }
  std::cerr << TextToUtf8(outputs.statusText);
  if (!outputs.failureReason.empty()) std::cerr << " (" << TextToUtf8(outputs.failureReason) << ')';
  std::cerr << '\n';
  return true;
}

}  // namespace mlf
