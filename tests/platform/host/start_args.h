// Starts the platform as the program is started: the program's name, then
// args, as argc and argv. The strings live until the next call, as the
// platform may keep pointers into them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/host/start/host.h"

namespace teststart {

inline void Start(std::vector<std::string> args) {
    static std::vector<std::string> keep;
    keep = std::move(args);
    keep.insert(keep.begin(), "fdialog");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& a : keep) argv.push_back(a.data());
    argv.push_back(nullptr);
    host::StartPlatform(static_cast<int>(keep.size()), argv.data());
}

}  // namespace teststart
