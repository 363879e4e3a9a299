// The built-in search site, compiled in: its address and the layout of its pages. Sites
// described in files are scrape/site_definition.h.
#pragma once

#include "text/text.h"

namespace mlf {

// The built-in site's id where a site is chosen by id (--site, site =, MILIANFANG_SITE);
// no definition file may take it.
inline constexpr const char* kBuiltInSiteId = "builtin";
// And its name, as the site chooser and the all-sites outcomes show it (UTF-8).
inline constexpr const char* kBuiltInSiteName = "内置站点";

// The host searched when no setting names another: a placeholder, since the program
// ships no site of its own.
const Text& DefaultSiteHost();

// "http://HOST/search?keyword=KEYWORD&p=PAGE". ASCII bytes of the keyword other than
// letters, digits and "-._~" are percent-encoded, so "&", "#", "%", "+", "=" and spaces
// stay part of the keyword; bytes of 0x80 and above are left for the HTTP layer.
Text BuildQueryAddress(const Text& siteHost, const Text& keyword, int page);

// The number after `marker` up to the next ","; 0 when there is none.
int ExtractPageField(const Text& pageText, const Text& marker);
// The same number as the page writes it, before it becomes a whole one (it may be huge,
// NaN or infinite).
double ExtractPageClaim(const Text& pageText, const Text& marker);

// "totalPages:", the field that holds the site's page count.
const Text& PageCountMarker();

}  // namespace mlf
