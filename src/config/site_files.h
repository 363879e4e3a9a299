// Site definitions in TOML files, one site a file, its id the file's name without
// ".toml": the user's in $XDG_CONFIG_HOME/milianfang/sites, the system's in
// milianfang/sites under each directory of $XDG_DATA_DIRS. A user's file wins over a
// system file of the same id, also when it cannot be used (it is then named, and the
// system's file is not taken in its place). A file that cannot be used is named once,
// by file, line and key, and stops nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scrape/site_definition.h"

namespace mlf {

// Why a definition cannot be used.
struct SiteFileProblem {
  std::string filePath;
  std::string id;   // the file's name without ".toml"
  int line = 0;     // 0: not one line's fault
  std::string key;  // empty: not one key's fault
  std::string what;
  // "FILE:LINE: KEY: what", UTF-8, without the parts that do not apply.
  std::string Describe() const;
};

// A definition, or why there is none.
struct SiteFileReading {
  std::optional<SiteDefinition> definition;
  std::optional<SiteFileProblem> problem;
  std::vector<SiteFileProblem> warnings;  // a usable definition's doubtful parts
};

// The definition that `toml` (the text of the file at `filePath`) gives under `id`,
// checked whole: keys, values and their ranges, the address as the client takes it
// apart, every pattern compiled (not run) and its groups as the engine sees them.
SiteFileReading ParseSiteDefinition(std::string_view toml, const std::string& id,
                                    const std::string& filePath);

// The directories that hold definitions, the user's first; the arguments are the
// variables' values (nullptr when unset).
std::vector<std::string> SiteDefinitionDirectories(const char* xdgConfigHome, const char* home,
                                                   const char* xdgDataDirs);

// Every definition in `directories` (first wins for an id), by id.
struct SiteCatalog {
  std::vector<SiteDefinition> sites;
  std::vector<SiteFileProblem> problems;
  std::vector<SiteFileProblem> warnings;  // of usable definitions

  // The usable definition of `id`, or null.
  const SiteDefinition* Find(std::string_view id) const;
  // Why the file of `id` cannot be used, or null when it can or there is none.
  const SiteFileProblem* ProblemOf(std::string_view id) const;
};
SiteCatalog LoadSiteDefinitions(const std::vector<std::string>& directories);

}  // namespace mlf
