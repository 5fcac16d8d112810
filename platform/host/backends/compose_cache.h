// Where libX11 keeps the compose table of the window's input method. SDL
// opens the X input method at its start, and libX11 then parses the
// locale's Compose file (512 KB for the UTF-8 locales) a character at a
// time: about half of SDL's start, and twice that once the process has a
// second thread (each read then takes the stream's lock). libX11 can keep
// the parsed table in a cache directory and load it from there, but only
// for a user other than root, and only where a directory is named
// (XCOMPOSECACHE) or ~/.compose-cache exists. Only the window includes this.
#pragma once

#include <string>

namespace display::compose {

// What the choice depends on: the environment's settings (nullptr when
// unset), whether ~/.compose-cache is a directory, and whether libX11
// caches at all for this process (not root, no set-user or set-group id).
struct Facts {
    const char* xcomposecache;
    const char* xdgCacheHome;
    const char* home;
    bool homeCacheIsDir;
    bool mayCache;
};

// What the window does about it.
struct Choice {
    bool cached;      // libX11 will keep and load its table in a cache
    std::string dir;  // the directory to make and name (XCOMPOSECACHE); "" when none is needed
};

// The user's own cache (XCOMPOSECACHE, ~/.compose-cache) is left as it is;
// otherwise $XDG_CACHE_HOME/fdialog/compose, or ~/.cache/fdialog/compose
// (XDG's rule: a relative XDG_CACHE_HOME counts as unset). No cache for
// root, without an absolute home, or where the path holds '=' (which
// XCOMPOSECACHE reads as the start of another field).
Choice Choose(const Facts& f);

// Makes the directory the choice names (0700, with the directories above
// it) and names it in XCOMPOSECACHE. True when libX11 will cache its table.
bool Apply(const Choice& c);
// Chooses from this process's environment and applies the choice.
bool UseCache();

}  // namespace display::compose
