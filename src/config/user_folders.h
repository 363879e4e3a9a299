// The program's folders in the user's home, as the XDG base directory rules place them:
// a variable that is set and not empty, else its default under $HOME.
#pragma once

#include <string>

namespace mlf {

// $XDG_CONFIG_HOME/milianfang, or ~/.config/milianfang; empty when neither is set. The
// arguments are the variables' values (nullptr when unset).
std::string UserConfigFolder(const char* xdgConfigHome, const char* home);

// $XDG_STATE_HOME/milianfang, or ~/.local/state/milianfang; empty when neither is set.
std::string UserStateFolder(const char* xdgStateHome, const char* home);

}  // namespace mlf
