// milianfang-cli: the program's core from the command line. Arguments arrive as UTF-8;
// everything printed is UTF-8.
#include <cstdlib>
#include <iostream>

#include "cli/subcommands.h"

int main(int argc, char** argv) {
  CLI::App app{"觅链坊 from the command line", "milianfang-cli"};
  app.set_version_flag("--version", "milianfang-cli " MLF_VERSION);
  app.require_subcommand(1);
  int exit_code = mlf::kExitOk;
  const mlf::SiteFolders site_folders = mlf::SiteDefinitionDirectories(
      std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), std::getenv("XDG_DATA_DIRS"));
  // The settings file, MILIANFANG_SITE (a site's id, or the host[:port] of a site of the
  // built-in layout) and the folders of the site definitions.
  const mlf::SettingsSource settings_source{
      mlf::SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
      std::getenv("MILIANFANG_SITE"), site_folders};
  mlf::AddExtractCommand(app, exit_code, site_folders);
  mlf::AddSitesCommand(app, exit_code, settings_source);
  mlf::AddMatchCommand(app, exit_code, site_folders);
  mlf::AddFetchCommand(app, exit_code);
  mlf::AddSearchCommand(app, exit_code, settings_source);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    mlf::PrintError(std::string(e.what()) + " (see --help)");
    return mlf::kExitUsage;
  }
  // A full disk or a closed file is a failure, not a quiet success.
  if (!mlf::StdoutWritten()) return mlf::kExitFailed;
  return exit_code;
}
