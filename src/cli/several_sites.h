// milianfang-cli search over several sites at once (--site repeated, --all-sites): one
// merged list with each row's sites, and each site's outcome.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "config/site_files.h"

namespace mlf {

struct SeveralSitesSearchArgs {
  std::vector<std::string> ids;  // definitions' ids, or "builtin"
  bool allSites = false;         // and every usable definition
  std::string keyword;           // UTF-8
  int page = 1;
  bool json = false;
};

// Exit 0 when at least one site answered, 1 when every site failed (each failure a line
// on stderr), 2 when a site is not known or cannot be used.
int SearchSeveralSitesCommand(const SeveralSitesSearchArgs& args, const ProgramSettings& settings,
                              const SiteCatalog& catalog);

}  // namespace mlf
