// milianfang-cli sites: every site definition the folders hold, usable or not; and the
// lookup of one definition by id for the other commands.
#include "cli/output_buffer.h"
#include "cli/subcommands.h"
#include "text/visible_text.h"

namespace mlf {

namespace {

int ListSites(const SiteFolders& siteFolders) {
  SiteCatalog catalog = LoadSiteDefinitions(siteFolders);
  OutputBuffer out;
  for (const SiteDefinition& site : catalog.sites) {
    out << VisibleUtf8(site.id) << "  " << VisibleUtf8(site.name) << "  "
        << VisibleUtf8(site.filePath) << "  usable\n";
  }
  for (const SiteFileProblem& problem : catalog.problems) {
    out << VisibleUtf8(problem.id) << "  -  " << VisibleUtf8(problem.filePath) << "  "
        << VisibleUtf8(problem.Describe()) << '\n';
  }
  if (catalog.sites.empty() && catalog.problems.empty()) {
    std::string folders;
    for (const std::string& folder : siteFolders) folders += (folders.empty() ? "" : ", ") + folder;
    PrintError("no site definitions in " + folders);
  }
  return kExitOk;
}

}  // namespace

std::optional<SiteDefinition> FindSiteDefinition(const SiteFolders& siteFolders,
                                                 const std::string& id) {
  SiteCatalog catalog = LoadSiteDefinitions(siteFolders);
  if (const SiteDefinition* site = catalog.Find(id)) return *site;
  if (const SiteFileProblem* problem = catalog.ProblemOf(id)) {
    PrintError(problem->Describe());
    return std::nullopt;
  }
  PrintError("no site definition with the id " + id + " (see milianfang-cli sites)");
  return std::nullopt;
}

void AddSitesCommand(CLI::App& app, int& exitCode, const SiteFolders& siteFolders) {
  CLI::App* cmd = app.add_subcommand("sites", "List the site definitions, usable or not");
  cmd->callback([&exitCode, siteFolders] { exitCode = ListSites(siteFolders); });
}

}  // namespace mlf
