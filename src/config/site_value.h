// What a site value names — the --site option, MILIANFANG_SITE, the settings file's
// site line, a remembered choice: the built-in site ("builtin"), a definition by its id,
// or else a host of the built-in layout. Resolved here once for both programs.
#pragma once

#include <string>
#include <string_view>

#include "config/site_files.h"
#include "scrape/one_site_search.h"

namespace mlf {

struct SiteValue {
  enum class Kind {
    kBuiltIn,             // "builtin", or no value: the built-in site at its own host
    kDefinition,          // a usable definition's id
    kUnusableDefinition,  // the id of a definition whose file cannot be used
    kHost,                // anything else: the built-in layout at this host
  };
  Kind kind = Kind::kBuiltIn;
  const SiteDefinition* definition = nullptr;  // kDefinition
  std::string problem;                         // kUnusableDefinition: why, UTF-8
  Text host;                                   // kHost

  // The site a search of this value searches (the built-in site for kBuiltIn and kHost;
  // for kHost the caller puts `host` in its search settings).
  SiteToSearch ToSearch() const;
};

SiteValue ResolveSiteValue(const SiteCatalog& catalog, std::string_view value);

// Why `id` names no usable definition, in the tool's one wording: the problem of its
// file, or that there is none.
std::string NoUsableDefinition(const SiteCatalog& catalog, std::string_view id);

}  // namespace mlf
