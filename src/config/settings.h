// The program's settings: where to search, through which proxy, how long to wait, and
// which program takes a magnet link. They come, in this order of precedence, from the
// command line, MILIANFANG_SITE (the site only), the settings file and the built-in
// defaults. The entry points read the environment and hand it in here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/site_files.h"
#include "scrape/site_search.h"

namespace mlf {

// $XDG_CONFIG_HOME/milianfang/milianfang.conf, or ~/.config/... when XDG_CONFIG_HOME is
// unset or empty; empty when neither variable is set. The arguments are the variables'
// values (nullptr when unset).
std::string SettingsFilePath(const char* xdgConfigHome, const char* home);

// What the command line and the environment say; unset: they say nothing.
struct SettingOverrides {
  std::optional<std::string> site, proxy;  // UTF-8
  std::optional<int> timeoutSeconds;
  const char* siteEnvironment = nullptr;  // MILIANFANG_SITE
};

struct ProgramSettings {
  // The site setting as given (UTF-8): "builtin", a definition's id or a host of the
  // built-in layout (ResolveSiteValue, config/site_value.h); empty: not set. Its host goes
  // into `search` only once it is known to be one.
  std::string site;
  SearchSettings search;    // its siteHost: the built-in layout's default host until then
  std::string openCommand;  // UTF-8, as written; empty: the desktop's handler for magnet links
  std::string filePath;     // the settings file read (it need not exist)
  // What the user should hear about the file, UTF-8: each line that cannot be used (by
  // number and key, never its value), a file that cannot be read, a password that other
  // users can read.
  std::vector<std::string> problems;
  // Why MILIANFANG_SITE was not taken, UTF-8; empty when it was, or was not set.
  std::string environmentProblem;
  // The site definitions the entry point loaded (none: the built-in site alone), and the
  // file that remembers the window's choice among them (empty: none is remembered).
  SiteCatalog sites;
  std::string chosenSiteFile;
  // The folders the definitions were loaded from, the user's first: where a site the
  // window learns is written.
  std::vector<std::string> siteFolders;
};

// The settings file at `filePath` (INI lines "key = value", UTF-8; keys site, proxy,
// proxy_user, proxy_password, timeout, open_command) under the overrides. A missing file
// is normal; a line that cannot be used is named once in `problems` and its key keeps
// its default. Only a regular file of at most 64 KiB is read. Nothing here fails.
ProgramSettings LoadSettings(const std::string& filePath, const SettingOverrides& overrides);

// The grammar of the setting values, for the settings file, MILIANFANG_SITE and the
// command-line options of both programs alike.

// The longest time-out a setting may name; the shortest is 1 second.
inline constexpr int kLongestTimeoutSeconds = 24 * 60 * 60;

// A whole number of seconds from 1 to kLongestTimeoutSeconds, or none.
std::optional<int> TimeoutSeconds(std::string_view text);

// Whether `text` is "host" or "host:port" (port 1 to 65535), the host a name, an IPv4
// address or an IPv6 address in brackets ("[::1]:3128"); with `portRequired`, only
// "host:port".
bool IsHostAndPort(std::string_view text, bool portRequired);

// What is wrong with a --site or --proxy value, in the tools' words ("expected HOST or
// HOST:PORT"); empty when it is right.
std::string SiteValueProblem(std::string_view text);
std::string ProxyValueProblem(std::string_view text);

}  // namespace mlf
