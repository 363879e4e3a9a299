#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/output_buffer.h"
#include "cli/subcommands.h"
#include "text/code_page.h"
#include "text/visible_text.h"

namespace mlf {

namespace {

// An error line holds a message and what it is about, never a page.
constexpr std::size_t kMaxErrorLineBytes = 1000;
// A client's reason can repeat a server's words (a redirect's address).
constexpr std::size_t kMaxReasonBytes = 300;

}  // namespace

void PrintError(std::string_view utf8) {
  std::cerr << "milianfang-cli: " << VisibleUtf8(utf8, kMaxErrorLineBytes) << '\n';
}

bool StdoutWritten() {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = FirstStdoutWriteError() != 0 ? FirstStdoutWriteError() : errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return true;
  PrintError(std::string("cannot write to standard output") +
             (error != 0 ? std::string(": ") + std::strerror(error) : std::string{}));
  return false;
}

bool ReportSiteEnding(const SiteAnswer& answer, const std::string& prefix,
                      const SiteDefinition* site) {
  const ResponseOutputs& response = answer.outcome.response;
  const std::string file =
      site != nullptr ? "（" + site->name + "：" + site->filePath + "）" : std::string{};
  switch (answer.Ending()) {
    case SiteEnding::kRows:
      return true;
    case SiteEnding::kLayoutAlarm:
      PrintError(prefix + kLayoutWarningUtf8 + file);
      return true;
    case SiteEnding::kCancelled:
    case SiteEnding::kFailed:
    case SiteEnding::kNoResponseHeaders:
      PrintError(prefix + FetchFailureText(response));
      return false;
    case SiteEnding::kHttpError:
      PrintError(prefix + TextToUtf8(VisibleText(response.statusText, kMaxReasonBytes)));
      return false;
    case SiteEnding::kPageTooComplex:
      PrintError(prefix + kPageTooComplexUtf8 + file);
      return false;
    case SiteEnding::kPatternRefused:
      PrintError(prefix + answer.refusal + file);
      return false;
  }
  return false;
}

int ListedRows(const PageReading& reading) {
  if (reading.rowCount > kMaxListedRows) {
    PrintError(std::to_string(reading.rowCount) + " 条结果，列出前 " +
               std::to_string(kMaxListedRows) + " 条");
  }
  return std::min(reading.rowCount, kMaxListedRows);
}

std::string FetchFailureText(const ResponseOutputs& outputs) {
  if (!outputs.failure) return "no response headers";
  std::string line = TextToUtf8(outputs.statusText);
  if (!outputs.failureReason.empty()) {
    line += " (" + TextToUtf8(VisibleText(outputs.failureReason, kMaxReasonBytes)) + ')';
  }
  return line;
}

bool ReportFetchFailure(const ResponseOutputs& outputs) {
  if (!outputs.failure && outputs.httpStatus != 0) return false;
  PrintError(FetchFailureText(outputs));
  return true;
}

}  // namespace mlf
