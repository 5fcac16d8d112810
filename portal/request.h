// A file chooser request turned into one fdialog run, and that run's end
// turned into the portal's response. A request comes from any program on
// the session bus: every option is checked here, and one that is not sound
// is dropped (a note for the journal says why) or fails the request; no
// option can open a dialog outside the drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/drives.h"
#include "portal/mime.h"

namespace portal {

enum class Method { OpenFile, SaveFile, SaveFiles };

struct FilterRule {
    uint32_t kind = 0;  // 0: a glob, 1: a MIME type
    std::string pattern;
    bool operator==(const FilterRule&) const = default;
};
struct Filter {  // the portal's (sa(us))
    std::string name;
    std::vector<FilterRule> rules;
    bool operator==(const Filter&) const = default;
};

// The method's arguments and options as read off the bus.
struct RequestInput {
    Method method = Method::OpenFile;
    std::string parentWindow;
    std::string title;
    std::optional<std::string> acceptLabel;
    bool directory = false;
    std::vector<Filter> filters;
    std::optional<Filter> currentFilter;
    std::optional<std::string> currentName;
    std::optional<std::string> currentFolder;  // the bytes of an "ay", NUL-terminated or not
    std::optional<std::string> currentFile;
    std::vector<std::string> files;  // SaveFiles: the names to save, bytes of "aay"
    bool choices = false;            // answered with none
};

// What a request's dialog is made of, besides the request.
struct Setting {
    std::string dialog;  // fdialog's path
    std::string home;
    Drives drives;
    std::string lastFolder;  // from the state file, "" when none
    const MimeGlobs* mime = nullptr;
};

struct Plan {
    bool ok = false;
    std::string failure;             // why the request fails, when !ok
    std::vector<std::string> argv;   // fdialog and its settings
    std::vector<std::string> notes;  // journal lines: what was dropped and why
    Method method = Method::OpenFile;
    bool directory = false;              // the dialog picks a directory
    std::optional<Filter> shownFilter;   // the filter the dialog starts with, for the results
    std::vector<std::string> saveNames;  // SaveFiles: the checked names
    bool choices = false;
};

// Limits on what a request may hand over; beyond them an option is cut or
// dropped. Paths are limited to PATH_MAX, names to NAME_MAX.
constexpr size_t MaxPathBytes = 4096;
constexpr size_t MaxNameBytes = 255;
constexpr size_t MaxCaptionBytes = 256;
constexpr size_t MaxTitleBytes = 1024;
constexpr size_t MaxFilters = 64;
constexpr size_t MaxGlobsPerFilter = 256;
constexpr size_t MaxSaveNames = 1024;

Plan PlanDialog(const RequestInput& in, const Setting& setting);

// The accept button's caption from a label with GTK's mnemonic marks
// ("_Open" is Open, "__" one "_"), control characters left out.
std::string CaptionOf(std::string_view label);

// A name to create in a folder: not empty, ".", "..", no "/", no control
// byte, at most NAME_MAX bytes.
bool SoundName(std::string_view name);

// The response of a request: 0 with the chosen paths, 1 cancelled, 2 failed.
struct Answer {
    uint32_t response = 2;
    std::vector<std::string> paths;  // absolute host paths, for "uris"
    std::string folder;              // the folder to remember, "" for none
    std::string note;                // a journal line when the run failed
};

// How fdialog ended (exited with code, else killed by a signal) and what it
// wrote with --print0.
Answer ReadAnswer(const Plan& plan, bool exited, int code, std::string_view output);

// name, or "stem (2).ext", "stem (3).ext" ... the first that does not exist
// in dir and is not among taken.
std::string FreeName(const std::string& dir, const std::string& name, const std::vector<std::string>& taken);

}  // namespace portal
