// Screenshots in the browser: the script's shot and view pictures, encoded
// without a library (png_stored.cpp), go to the page as images named as the
// script names them, instead of into files. The page is where a reader (or
// the browser test) looks for them; the in-memory disk stays as it was.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/png/png.h"
#include "platform/host/png/png_stored.h"

extern "C" void fdialog_web_shot(const char* name, const uint8_t* png, int size);  // web/library.js

namespace png {

namespace {

// The name as the script wrote it: a relative name comes with the start
// directory in front, which is taken off again.
std::string ScriptName(const std::string& path) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        std::string dir = std::string(cwd) + "/";
        if (path.compare(0, dir.size(), dir) == 0) return path.substr(dir.size());
    }
    return path;
}

bool Hand(const std::string& path, const std::vector<uint8_t>& file) {
    fdialog_web_shot(ScriptName(path).c_str(), file.data(), static_cast<int>(file.size()));
    return true;
}

}  // namespace

std::string TargetFault(const std::string&) {
    return "";  // pictures go to the page, never over a file
}

bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string&) {
    return Hand(path, StoredPalettePng(pixels, width, height, palette));
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string&) {
    return Hand(path, StoredRgbPng(rgb, width, height));
}

}  // namespace png
