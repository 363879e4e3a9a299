// The subcommands of milianfang-cli. Each returns the process exit code.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "scrape/site_search.h"
#include "web/request_records.h"

namespace mlf {

// Exit codes: 0 done, 1 the operation failed, 2 a usage error or an unreadable file.
enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

void AddExtractCommand(CLI::App& app, int& exitCode);
void AddMatchCommand(CLI::App& app, int& exitCode);
void AddFetchCommand(CLI::App& app, int& exitCode);
// Searches go to the site and with the options `settings` name, unless --site says otherwise.
void AddSearchCommand(CLI::App& app, int& exitCode, const SearchSettings& settings);

// Whether a web request failed, or gave no response headers at all. Says so in one line
// on stderr: the numbered message and the client's reason.
bool ReportFetchFailure(const ResponseOutputs& outputs);

}  // namespace mlf
