// Where the special folders live on an XDG desktop, for folders.h.
//
//   kFolderAppData, kFolderCommonAppData -> $XDG_DATA_HOME, else $HOME/.local/share
//   kFolderPersonal -> $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
//                      $XDG_CONFIG_HOME/user-dirs.dirs (default $HOME/.config), else
//                      $HOME/Documents
// Relative values in the variables are ignored, as the XDG rules say.
#pragma once
#include <string>

namespace host::sys {

// Native folder for a special folder id; empty for an unknown id.
std::string XdgSpecialFolder(int id);

// The value of key in user-dirs.dirs text (lines KEY="value", "$HOME" expanded);
// empty when the key is missing or its value is not absolute.
std::string XdgUserDir(const char* userDirsText, const char* key, const char* home);

}  // namespace host::sys
