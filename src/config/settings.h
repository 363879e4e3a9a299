// The program's settings: where to search, through which proxy, how long to wait, and
// which program takes a magnet link. They come, in this order of precedence, from the
// command line, MILIANFANG_SITE (the site only), the settings file and the built-in
// defaults. The entry points read the environment and hand it in here.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
  SearchSettings search;
  std::string openCommand;  // UTF-8, as written; empty: the desktop's handler for magnet links
  bool siteIsDefault = true;
  std::string filePath;  // the settings file read (it need not exist)
  // What the user should hear about the file, UTF-8: each line that cannot be used (by
  // number and key, never its value), a file that cannot be read, a password that other
  // users can read.
  std::vector<std::string> problems;
};

// The settings file at `filePath` (INI lines "key = value", UTF-8; keys site, proxy,
// proxy_user, proxy_password, timeout, open_command) under the overrides. A missing file
// is normal; a line that cannot be used is named once in `problems` and its key keeps
// its default. Only a regular file of at most 64 KiB is read. Nothing here fails.
ProgramSettings LoadSettings(const std::string& filePath, const SettingOverrides& overrides);

// Whether `text` is "host" or "host:port" (port 1 to 65535), or with `portRequired`,
// "host:port" only.
bool IsHostAndPort(std::string_view text, bool portRequired);

}  // namespace mlf
