// milianfang-cli search [--site HOST[:PORT]] [--page N] [--json] KEYWORD: one search as
// the window makes it: the query address, the fetch, the page count (page 1) and rows.
#include <iostream>

#include "cli/row_output.h"
#include "cli/subcommands.h"
#include "scrape/site_search.h"
#include "text/code_page.h"
#include "text/visible_text.h"
#include "web/curl_transport.h"

namespace mlf {

namespace {

// As much of a server's status line as the table's head line repeats.
constexpr std::size_t kMaxStatusBytes = 300;

struct SearchArgs {
  std::optional<std::string> site, proxy;
  std::optional<int> timeout;
  std::string keyword;
  int page = 1;
  bool json = false;
};

int RunSearch(const SearchArgs& args, const SettingsSource& source) {
  SettingOverrides overrides{args.site, args.proxy, args.timeout, source.siteEnvironment};
  ProgramSettings settings = LoadSettings(source.filePath, overrides);
  for (const std::string& problem : settings.problems) {
    PrintError(settings.filePath + ": " + problem);
  }
  if (!settings.environmentProblem.empty()) PrintError(settings.environmentProblem);
  CurlTransport transport;
  PatternMatcher matcher;
  SearchOutcome outcome =
      RunSiteSearch({settings.search, TextFromUtf8(args.keyword), args.page}, transport, matcher);
  if (ReportFetchFailure(outcome.response)) return kExitFailed;
  const PageReading& reading = outcome.reading;
  WarnOfLayoutChange(reading, outcome.response.httpStatus);
  OutputBuffer out;
  if (args.json) {
    std::vector<JsonMember> members = {{"address", JsonString(TextToUtf8(outcome.address))},
                                       {"page", std::to_string(args.page)}};
    if (reading.totalPages) members.emplace_back("totalPages", std::to_string(*reading.totalPages));
    members.emplace_back("statusText", JsonString(TextToUtf8(outcome.response.statusText)));
    WriteRowsJson(out, members, BuiltInRows(matcher), reading.rowCount);
  } else {
    out << TextToUtf8(VisibleText(outcome.address)) << "  "
        << TextToUtf8(VisibleText(outcome.response.statusText, kMaxStatusBytes));
    if (reading.totalPages) out << "  totalPages: " << std::to_string(*reading.totalPages);
    out << '\n';
    WriteRowTable(out, BuiltInRows(matcher), reading.rowCount);
  }
  return kExitOk;
}

}  // namespace

void AddSearchCommand(CLI::App& app, int& exitCode, const SettingsSource& source) {
  auto args = std::make_shared<SearchArgs>();
  CLI::App* cmd = app.add_subcommand("search", "Search the site as the window does");
  cmd->add_option("--site", args->site, "HOST[:PORT] of the search site")->check(SiteValueProblem);
  cmd->add_option("--proxy", args->proxy, "HOST:PORT of an HTTP proxy")->check(ProxyValueProblem);
  cmd->add_option("--timeout", args->timeout, "Seconds per phase (default 30)")
      ->check(CLI::Range(1, kLongestTimeoutSeconds));
  cmd->add_option("--page", args->page, "Result page (default 1)");
  cmd->add_flag("--json", args->json, "Print JSON");
  cmd->add_option("KEYWORD", args->keyword, "What to search for")->required();
  cmd->callback([args, &exitCode, source] { exitCode = RunSearch(*args, source); });
}

}  // namespace mlf
