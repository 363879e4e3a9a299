// milianfang-cli: the program's core from the command line. Arguments arrive as UTF-8;
// everything printed is UTF-8.
#include <cstdlib>
#include <iostream>

#include "cli/commands.h"
#include "scrape/search_site.h"
#include "text/code_page.h"

namespace {

// MILIANFANG_SITE (host or host:port) points the program at another site with the same
// page layout.
mlf::SearchSettings ReadSearchSettings() {
  mlf::SearchSettings settings;
  const char* site = std::getenv("MILIANFANG_SITE");
  settings.siteHost =
      site != nullptr && *site != '\0' ? mlf::TextFromUtf8(site) : mlf::DefaultSiteHost();
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"觅链坊 from the command line", "milianfang-cli"};
  app.set_version_flag("--version", "milianfang-cli " MLF_VERSION);
  app.require_subcommand(1);
  int exit_code = mlf::kExitOk;
  mlf::AddExtractCommand(app, exit_code);
  mlf::AddMatchCommand(app, exit_code);
  mlf::AddFetchCommand(app, exit_code);
  mlf::AddSearchCommand(app, exit_code, ReadSearchSettings());
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "milianfang-cli: " << e.what() << " (see --help)\n";
    return mlf::kExitUsage;
  }
  return exit_code;
}
