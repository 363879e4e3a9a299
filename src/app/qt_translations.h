// The toolkit's own words in Chinese (确定, 取消 on standard buttons, the line edits'
// menus), from the Qt translations the system has.
#pragma once

namespace mlf {

// True when the translations were found and installed on the running application.
bool InstallQtTranslations();

}  // namespace mlf
