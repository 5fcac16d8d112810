// The resource file locator: finds a data file by its name, along the
// program's own directory, the current directory and a built-in list of
// installation directories, and gives back the path it was found under.
#pragma once

#include "platform/pc/pstring.h"

namespace app {

constexpr int ResourceDirCount = 12;
// The built-in directories, absolute DOS paths without a trailing
// backslash, in search order; a setting of the build (FDIALOG_SEARCH_LIST).
extern const char* const ResourceSearchList[ResourceDirCount];

extern PStr<67> ProgramDir;  // directory of argument 0, ending with its "\" or ":"; or empty

// Takes ProgramDir from the program's own path. Runs once at start.
void LocatorInit();
// True, and FileName replaced by the path found (at most 79 characters);
// or false with FileName unchanged.
bool LocateFile(PString& FileName);

}  // namespace app
