// milianfang-cli extract [--json] FILE: the page count and rows of a saved result page.
#include <iostream>

#include "cli/input_file.h"
#include "cli/row_output.h"
#include "cli/subcommands.h"
#include "scrape/site_search.h"
#include "web/page_decoding.h"

namespace mlf {

namespace {

struct ExtractArgs {
  bool json = false;
  std::string file;
};

int RunExtract(const ExtractArgs& args) {
  std::string bytes;
  if (!ReadInputFile(args.file, bytes)) return kExitUsage;
  // As a response body becomes page text: a declared character set is honoured.
  PatternMatcher matcher;
  Text page = DecodePageText(std::move(bytes), matcher);
  PageReading reading = ReadResultPage(page, matcher, true);
  WarnOfLayoutChange(reading, std::nullopt);  // a saved page has no status
  OutputBuffer out;
  if (args.json) {
    WriteRowsJson(out, {{"totalPages", std::to_string(*reading.totalPages)}}, matcher,
                  reading.rowCount);
  } else {
    out << "totalPages: " << std::to_string(*reading.totalPages) << '\n';
    WriteRowTable(out, matcher, reading.rowCount);
  }
  return kExitOk;
}

}  // namespace

void AddExtractCommand(CLI::App& app, int& exitCode) {
  auto args = std::make_shared<ExtractArgs>();
  CLI::App* cmd =
      app.add_subcommand("extract", "Page count and result rows of a saved result page");
  cmd->add_flag("--json", args->json, "Print JSON");
  cmd->add_option("FILE", args->file, "The saved page, as the site sent it")->required();
  cmd->callback([args, &exitCode] { exitCode = RunExtract(*args); });
}

}  // namespace mlf
