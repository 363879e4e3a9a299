// milianfang-cli search [--site HOST[:PORT]] [--page N] [--json] KEYWORD: one search as
// the window makes it: the query address, the fetch, the page count (page 1) and rows.
#include "cli/commands.h"
#include "cli/row_output.h"
#include "scrape/site_search.h"
#include "text/code_page.h"
#include "web/curl_transport.h"

namespace mlf {

namespace {

struct SearchArgs {
  std::string site, keyword;
  int page = 1;
  bool json = false;
};

int RunSearch(const SearchArgs& args, SearchSettings settings) {
  if (!args.site.empty()) settings.siteHost = TextFromUtf8(args.site);
  CurlTransport transport;
  PatternMatcher matcher;
  SearchOutcome outcome =
      RunSiteSearch({settings, TextFromUtf8(args.keyword), args.page}, transport, matcher);
  if (ReportFetchFailure(outcome.response)) return kExitFailed;
  const PageReading& reading = outcome.reading;
  OutputBuffer out;
  if (args.json) {
    std::vector<JsonMember> members = {{"address", JsonString(TextToUtf8(outcome.address))},
                                       {"page", std::to_string(args.page)}};
    if (reading.totalPages) members.emplace_back("totalPages", std::to_string(*reading.totalPages));
    members.emplace_back("statusText", JsonString(TextToUtf8(outcome.response.statusText)));
    WriteRowsJson(out, members, matcher, reading.rowCount);
  } else {
    out << TextToUtf8(outcome.address) << "  " << TextToUtf8(outcome.response.statusText);
    if (reading.totalPages) out << "  totalPages: " << std::to_string(*reading.totalPages);
    out << '\n';
    WriteRowTable(out, matcher, reading.rowCount);
  }
  return kExitOk;
}

}  // namespace

void AddSearchCommand(CLI::App& app, int& exitCode, const SearchSettings& settings) {
  auto args = std::make_shared<SearchArgs>();
  CLI::App* cmd = app.add_subcommand("search", "Search the site as the window does");
  cmd->add_option("--site", args->site, "HOST[:PORT] of the search site");
  cmd->add_option("--page", args->page, "Result page (default 1)");
  cmd->add_flag("--json", args->json, "Print JSON");
  cmd->add_option("KEYWORD", args->keyword, "What to search for")->required();
  cmd->callback([args, &exitCode, settings] { exitCode = RunSearch(*args, settings); });
}

}  // namespace mlf
