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

// The installed data directory relative to the program's, "..\SHARE\FDIALOG"
// for bin/ and share/fdialog/ under one prefix; a setting of the build.
extern const char* const DataDirFromProgram;

extern PStr<67> ProgramDir;  // directory of argument 0, ending with its "\" or ":"; or empty

// Takes ProgramDir from the program's own path. Runs once at start.
void LocatorInit();
// True, and FileName replaced by the path found (at most 79 characters);
// or false with FileName unchanged. After the search string, the data
// directory beside the program's (DataDirFromProgram) is tried last, so a
// copy installed under any prefix finds its font.
bool LocateFile(PString& FileName);

}  // namespace app
