// A site definition written as the TOML file the definition reader takes: patterns as
// literal strings where they can be, so that they read as written.
#pragma once

#include <string>

#include "scrape/site_definition.h"

namespace mlf {

// The file's text: `comment` (UTF-8, one or more lines) as comment lines, then every key
// whose value differs from the default.
std::string DefinitionFileText(const SiteDefinition& site, const std::string& comment);

}  // namespace mlf
