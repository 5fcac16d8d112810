// From a request to fdialog's command line and from fdialog's end to the
// response. The requests come from anywhere on the bus: the tables hold
// hostile options beside the ones GTK sends, and no option may start the
// dialog outside its drives or become a setting of its own.
#include "portal/request.h"

#include <gtest/gtest.h>

#include "tests/portal/tree.h"

namespace {

using portal::Method;
using portal::RequestInput;
using Args = std::vector<std::string>;

// A home with a folder and a file, a folder outside it, and the drives
// C: = home alone (Z: removed, so that "outside" lies on no drive).
class Request : public ::testing::Test {
protected:
    // The tree's paths are filled in first because the drives and the setting are built from them.
    // googletest makes a new fixture for each test, so a test may change setting without touching
    // the next one.
    Request() {
        home = tree.Dir("home");
        sub = tree.Dir("home/sub dir");
        file = tree.File("home/sub dir/old.txt");
        outside = tree.Dir("outside");
        setting.dialog = "/opt/fdialog";
        setting.home = home;
        setting.drives = portal::DefaultDrives(home);
        std::vector<std::string> notes;
        portal::ApplyConfig(setting.drives, "Z:=none", home, notes);
        // image/jpeg has two globs here, so one type can turn into several patterns. The filter
        // tables below expect them in this order: "*.jpg *.jpeg".
        portal::AddGlobs2(mime, "50:image/png:*.png\n50:image/jpeg:*.jpg\n50:image/jpeg:*.jpeg\n");
        setting.mime = &mime;
    }
    // Requests are planned through here so that the shape of the command line is checked for each
    // of them. A failed ASSERT in CheckShape leaves only CheckShape, so a test that needs a good
    // plan still asserts p.ok itself.
    portal::Plan Plan(const RequestInput& in) {
        portal::Plan p = portal::PlanDialog(in, setting);
        CheckShape(p);
        return p;
    }
    // Every value rides on its setting ("--name=value"): no text of a
    // request can become an argument of its own.
    static void CheckShape(const portal::Plan& p) {
        // A refused plan has no command line to judge; its callers look at ok and failure.
        if (!p.ok) return;
        // With two arguments at least, front() and back() below exist and are different elements.
        ASSERT_GE(p.argv.size(), 2u);
        EXPECT_EQ(p.argv.front(), "/opt/fdialog");
        EXPECT_EQ(p.argv.back(), "--print0");
        for (size_t i = 1; i < p.argv.size(); ++i) {
            const std::string& a = p.argv[i];
            bool flag = a == "--save" || a == "--directory" || a == "--print0";
            // One '=' anywhere after the leading dashes is enough: "--title=--help" passes as one
            // setting, while a bare "--help" or a bare path fails.
            EXPECT_TRUE(flag || (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos)) << a;
        }
    }
    // The value of the one setting NAME ("--start"), "" when absent.
    static std::string Value(const portal::Plan& p, const std::string& name) {
        // A setting that is absent and one with an empty value both give "". A setting that comes
        // twice returns its last value, but the count below then fails the test.
        std::string found;
        int n = 0;
        for (const std::string& a : p.argv)
            if (a.rfind(name + "=", 0) == 0) {
                found = a.substr(name.size() + 1);
                ++n;
            }
        EXPECT_LE(n, 1) << name;
        return found;
    }
    // For settings that may be repeated, such as --filter and --mount. The order of the command
    // line is kept, so a test can check which one comes first.
    static Args Values(const portal::Plan& p, const std::string& name) {
        Args out;
        for (const std::string& a : p.argv)
            if (a.rfind(name + "=", 0) == 0) out.push_back(a.substr(name.size() + 1));
        return out;
    }
    static bool Has(const portal::Plan& p, const std::string& flag) {
        for (const std::string& a : p.argv)
            if (a == flag) return true;
        return false;
    }

    // The tree owns the files on disk and removes them when the fixture goes. setting.mime points
    // at the mime member beside it, so both share one lifetime.
    portal_test::Tree tree;
    std::string home, sub, file, outside;
    portal::MimeGlobs mime;
    portal::Setting setting;
};

// The text with one NUL at its end, the way a path arrives as a byte string. Appending the literal
// "\0" would add nothing, as a C string ends at its first NUL; hence the counted string.
std::string Z(const std::string& s) {
    return s + std::string(1, '\0');
}

// The table walks down the fallbacks: the folder asked for, then the last answer's folder, then
// home. With a current_folder off the drives and sub as the last folder, the start is sub and not
// home, so a refused folder only passes the choice on.
TEST_F(Request, OpenStartsInTheFolderAskedForElseTheLastElseHome) {
    struct Case {
        const char* what;
        // Absent and empty are different requests: without the option there is nothing to note,
        // while an empty string counts as a bad folder and costs one note.
        std::optional<std::string> folder;
        std::string last;
        std::string start;
        size_t notes;
    } cases[] = {
        {"nothing", {}, "", home, 0},
        {"the last answer's folder", {}, sub, sub, 0},
        {"a last folder that has gone", {}, home + "/gone", home, 0},
        {"a last folder off the drives", {}, outside, home, 0},
        {"current_folder", Z(sub), outside, sub, 0},
        {"current_folder without its NUL", sub, "", sub, 0},
        {"current_folder with a trailing slash and ..", Z(sub + "/../sub dir/"), "", sub, 0},
        {"current_folder off the drives", Z(outside), sub, sub, 1},
        {"current_folder through a symlink out", Z(home + "/sub dir/../../outside"), "", home, 1},
        {"current_folder missing", Z(home + "/gone"), "", home, 1},
        {"current_folder a file", Z(file), "", home, 1},
        {"current_folder relative", Z("sub dir"), "", home, 1},
        {"current_folder empty", std::string(), "", home, 1},
        {"current_folder a lone NUL", Z(""), "", home, 1},
        {"current_folder with a NUL inside", Z(sub + std::string(1, '\0') + "/x"), "", home, 1},
        {"current_folder of megabytes", Z("/" + std::string(4 << 20, 'a')), "", home, 1},
    };
    for (const Case& c : cases) {
        RequestInput in;
        in.currentFolder = c.folder;
        // Set on every round, because the setting outlives the round and would otherwise carry the
        // previous row's folder into this one.
        setting.lastFolder = c.last;
        portal::Plan p = Plan(in);
        ASSERT_TRUE(p.ok) << c.what;
        EXPECT_EQ(Value(p, "--start"), c.start) << c.what;
        // A bad folder in the request is noted, but a remembered folder that has gone or lies off
        // the drives is passed over in silence.
        EXPECT_EQ(p.notes.size(), c.notes) << c.what;
        EXPECT_FALSE(Has(p, "--save") || Has(p, "--directory")) << c.what;
        for (const std::string& n : p.notes) EXPECT_LT(n.size(), 400u) << c.what;  // megabytes stay out
    }
}

TEST_F(Request, SaveSuggestsASoundNameInTheFolder) {
    // A usable current_file wins over folder and name. A refused one falls back on them: with
    // home/gone/x.txt as the file, the start is sub/n.txt and there is one note. A refused name
    // leaves the folder alone as the start, so "a/b.txt" gives sub. The limit for a name is 255
    // bytes, with 256 already refused.
    struct Case {
        const char* what;
        std::optional<std::string> folder, name, current;
        std::string start;
        size_t notes;
    } cases[] = {
        {"folder and name", Z(sub), "new.txt", {}, sub + "/new.txt", 0},
        {"a name with spaces and umlauts",
         Z(sub),
         "Brief an Jürgen.odt",
         {},
         sub + "/Brief an Jürgen.odt",
         0},
        {"no name", Z(sub), {}, {}, sub, 0},
        {"no folder", {}, "new.txt", {}, home + "/new.txt", 0},
        {"current_file", Z(sub), "other.txt", Z(file), file, 0},
        {"current_file not yet there", {}, {}, Z(sub + "/fresh.txt"), sub + "/fresh.txt", 0},
        {"current_file in a missing folder", Z(sub), "n.txt", Z(home + "/gone/x.txt"), sub + "/n.txt", 1},
        {"current_file off the drives", {}, {}, Z(outside + "/x.txt"), home, 1},
        {"current_file a folder's path with /", {}, {}, Z(sub + "/"), home, 1},
        {"a name with /", Z(sub), "a/b.txt", {}, sub, 1},
        {"a name ..", Z(sub), "..", {}, sub, 1},
        {"a name .", Z(sub), ".", {}, sub, 1},
        {"a name climbing", Z(sub), "../../../etc/passwd", {}, sub, 1},
        {"an empty name", Z(sub), "", {}, sub, 1},
        {"a name with an escape", Z(sub), "x\x1b[2J", {}, sub, 1},
        {"a name with a line feed", Z(sub), "x\ny", {}, sub, 1},
        {"a name of 256 bytes", Z(sub), std::string(256, 'n'), {}, sub, 1},
        {"a name of megabytes", Z(sub), std::string(3 << 20, 'n'), {}, sub, 1},
        {"a name of 255 bytes", Z(sub), std::string(255, 'n'), {}, sub + "/" + std::string(255, 'n'), 0},
    };
    for (const Case& c : cases) {
        RequestInput in;
        in.method = Method::SaveFile;
        in.currentFolder = c.folder;
        in.currentName = c.name;
        in.currentFile = c.current;
        portal::Plan p = Plan(in);
        ASSERT_TRUE(p.ok) << c.what;
        // A refused name or file must not turn the request into an open dialog, so the flag is
        // expected in every row.
        EXPECT_TRUE(Has(p, "--save")) << c.what;
        EXPECT_EQ(Value(p, "--start"), c.start) << c.what;
        EXPECT_EQ(p.notes.size(), c.notes) << c.what;
    }
}

TEST_F(Request, CaptionTitleAndParentWindow) {
    // In a label a single underscore marks the hot key and is dropped, while a double one stands
    // for itself: "__init__" becomes "_init_". An escape byte vanishes from the caption but turns
    // into a space in the window title. A parent is a hexadecimal window number, passed on in
    // lower case without prefix or leading zeros, so "x11:0x1F" gives "x11:1f". Zero, a sign,
    // other letters and the nine digits of 123456789, more than 32 bits hold, are refused.
    struct Case {
        std::optional<std::string> label;
        std::string title, parent;
        std::string caption, windowTitle, parentSetting;
    } cases[] = {
        {"_Open", "Open File", "x11:3a00003", "Open", "Open File", "x11:3a00003"},
        {"Save _As", "", "x11:0x1F", "Save As", "", "x11:1f"},
        {"__init__", "tab\there", "x11:0000000a", "_init_", "tab here", "x11:a"},
        {"Öffnen", "Öffnen", "", "Öffnen", "Öffnen", ""},
        {"", "", "wayland:abc", "", "", ""},
        {"_", "\n", "x11:", "", " ", ""},
        {"a\x1b[2Jb", "a\x1b[2Jb", "x11:zz", "a[2Jb", "a [2Jb", ""},
        {"--help", "--print", "x11:123456789", "--help", "--print", ""},
        {{}, "", "x11:0", "", "", ""},
        {{}, "", "x11:-1", "", "", ""},
    };
    for (const Case& c : cases) {
        RequestInput in;
        in.acceptLabel = c.label;
        in.title = c.title;
        in.parentWindow = c.parent;
        portal::Plan p = Plan(in);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(Value(p, "--title"), c.caption) << c.label.value_or("(none)");
        EXPECT_EQ(Value(p, "--window-title"), c.windowTitle) << c.title;
        EXPECT_EQ(Value(p, "--parent-window"), c.parentSetting) << c.parent;
        // Only a parent that was given and then dropped makes a note. Cleaning a label or a title
        // makes none.
        bool ignored = !c.parent.empty() && c.parentSetting.empty();
        EXPECT_EQ(p.notes.size(), ignored ? 1u : 0u) << c.parent;
    }
    // Megabytes of caption or title are cut, on a character's boundary.
    RequestInput in;
    // One byte a character, so the cut can land exactly on the limit and the size can be compared
    // for equality.
    in.acceptLabel = std::string(1 << 20, 'x');
    in.title = "a";  // then "é" (two bytes) again and again: the cut falls inside one
    // After the leading "a", every whole number of characters has an odd length (1, 3, 5 and so
    // on). An even limit therefore leaves one byte unused, which is why the check below allows
    // MaxTitleBytes - 1.
    for (int i = 0; i < (1 << 19); ++i) in.title += "\xc3\xa9";
    portal::Plan p = Plan(in);
    EXPECT_EQ(Value(p, "--title").size(), portal::MaxCaptionBytes);
    std::string title = Value(p, "--window-title");
    EXPECT_LE(title.size(), portal::MaxTitleBytes);
    EXPECT_GE(title.size(), portal::MaxTitleBytes - 1);
    // 0xC3 is the first byte of "é"; a title ending in it would hold half a character.
    EXPECT_NE(static_cast<unsigned char>(title.back()), 0xc3u);
}

TEST_F(Request, FiltersBecomeGlobListsTheCurrentOneFirst) {
    using portal::Filter;
    // The first number of a rule is its kind: 0 for a glob, 1 for a MIME type. "*.txt" comes twice
    // and is expected once, while "*.TXT" stays, since globs that differ in case are different.
    Filter text{"Text", {{0, "*.txt"}, {0, "*.TXT"}, {0, "*.txt"}}};
    // The type in capitals must still find image/jpeg in the database.
    Filter images{"Images", {{1, "image/png"}, {1, "IMAGE/JPEG"}, {0, "*.gif"}}};
    Filter unknown{"Odd", {{1, "application/x-nothing"}}};
    Filter empty{"Empty", {}};
    Filter badKind{"Kind", {{7, "*.x"}}};
    // Globs are joined by spaces and set off from the name by a bar, so a glob holding either
    // would be read as something else. Five of the six are refused with one note each: the space,
    // the empty one, the bar, the line feed and the slash. Only "*.ok" is left.
    Filter badGlobs{"Bad", {{0, "*.a b"}, {0, ""}, {0, "a|b"}, {0, "x\ny"}, {0, "dir/*.c"}, {0, "*.ok"}}};
    // The bar in the name turns into a space, which leaves three spaces between A and B.
    Filter oddName{"A | B\x1b", {{0, "*.ab"}}};
    // A name of nothing but spaces is replaced by the filter's own globs, giving "*.n | *.n".
    Filter noName{"   ", {{0, "*.n"}}};
    struct Case {
        const char* what;
        std::vector<Filter> filters;
        std::optional<Filter> current;
        Args settings;
        // The filter exactly as the request gave it, not its cleaned form: for badGlobs the whole
        // filter is expected although only one glob reaches the command line.
        std::optional<Filter> shown;
        size_t notes;
    } cases[] = {
        {"none", {}, {}, {}, {}, 0},
        {"globs, each once", {text}, {}, {"Text | *.txt *.TXT"}, text, 0},
        {"MIME types by the database",
         {text, images},
         {},
         {"Text | *.txt *.TXT", "Images | *.png *.jpg *.jpeg *.gif"},
         text,
         0},
        {"current one in the list goes first",
         {text, images},
         images,
         {"Images | *.png *.jpg *.jpeg *.gif", "Text | *.txt *.TXT"},
         images,
         0},
        {"current one not in the list is added first",
         {text},
         Filter{"Mine", {{0, "*.mine"}}},
         {"Mine | *.mine", "Text | *.txt *.TXT"},
         Filter{"Mine", {{0, "*.mine"}}},
         0},
        {"current one alone", {}, text, {"Text | *.txt *.TXT"}, text, 0},
        {"unknown type, no rules, unknown kind: left out",
         {unknown, empty, badKind, text},
         {},
         {"Text | *.txt *.TXT"},
         text,
         5},  // the type and the kind, and each of the three filters
        {"an empty current one: the next is shown", {text}, empty, {"Text | *.txt *.TXT"}, text, 1},
        {"globs fdialog cannot carry", {badGlobs}, {}, {"Bad | *.ok"}, badGlobs, 5},
        {"names without bars and control bytes",
         {oddName, noName},
         {},
         {"A   B | *.ab", "*.n | *.n"},
         oddName,
         0},
    };
    for (const Case& c : cases) {
        RequestInput in;
        in.filters = c.filters;
        in.currentFilter = c.current;
        portal::Plan p = Plan(in);
        ASSERT_TRUE(p.ok) << c.what;
        EXPECT_EQ(Values(p, "--filter"), c.settings) << c.what;
        EXPECT_EQ(p.shownFilter, c.shown) << c.what;
        EXPECT_EQ(p.notes.size(), c.notes) << c.what;
    }
    // More filters than the limit: the first ones, and a note.
    RequestInput in;
    for (int i = 0; i < 100; ++i)
        in.filters.push_back({"F" + std::to_string(i), {{0, "*." + std::to_string(i)}}});
    portal::Plan p = Plan(in);
    EXPECT_EQ(Values(p, "--filter").size(), portal::MaxFilters);
    // One note stands for all the filters left out, not one for each.
    EXPECT_EQ(p.notes.size(), 1u);
    // A request to save files, or without a MIME database, asks for no filter.
    setting.mime = nullptr;
    in = RequestInput{};
    in.filters = {images};
    // Without a database the two MIME rules yield no glob, and the filter lives on through its
    // "*.gif" rule alone.
    EXPECT_EQ(Values(Plan(in), "--filter"), Args{"Images | *.gif"});
    in.method = Method::SaveFiles;
    // A name is needed here: SaveFiles without one is refused, and the check below would then say
    // nothing about filters.
    in.files = {"a.txt"};
    EXPECT_TRUE(Values(Plan(in), "--filter").empty());
}

TEST_F(Request, DirectoryAndSaveFilesPickAFolder) {
    RequestInput in;
    in.directory = true;
    in.currentFolder = Z(sub);
    portal::Plan p = Plan(in);
    EXPECT_TRUE(Has(p, "--directory"));
    // The field has to agree with the flag, as ReadAnswer is handed the plan and not the command
    // line.
    EXPECT_TRUE(p.directory);
    in.method = Method::SaveFile;  // Save has no directory option
    EXPECT_FALSE(Has(Plan(in), "--directory"));

    // Here one bad name refuses the whole request, whereas SaveFile merely drops a bad suggestion
    // and goes on. The names in the plan have lost their closing NUL, and a NUL inside a name is
    // refused.
    struct Case {
        std::vector<std::string> files;
        bool ok;
        Args names;
    } cases[] = {
        {{Z("a.txt"), "b c.txt"}, true, {"a.txt", "b c.txt"}},
        {{}, false, {}},
        {{Z("a.txt"), Z("../evil")}, false, {}},
        {{"x/y"}, false, {}},
        {{Z("")}, false, {}},
        {{"a\0b"}, true, {"a"}},  // a C string: its NUL ends it
        {{std::string("a\0b", 3)}, false, {}},
        {std::vector<std::string>(portal::MaxSaveNames + 1, "n"), false, {}},
    };
    for (const Case& c : cases) {
        RequestInput s;
        s.method = Method::SaveFiles;
        s.files = c.files;
        s.currentFolder = Z(sub);
        portal::Plan sp = Plan(s);
        EXPECT_EQ(sp.ok, c.ok) << (c.files.empty() ? "(none)" : c.files.back());
        // A refusal must say why, and the checks after this block hold only for an accepted plan.
        if (!sp.ok) {
            EXPECT_FALSE(sp.failure.empty());
            continue;
        }
        // The dialog only picks the folder; the names wait in the plan and are joined to it when
        // the answer is read.
        EXPECT_TRUE(Has(sp, "--directory"));
        EXPECT_FALSE(Has(sp, "--save"));
        EXPECT_EQ(sp.saveNames, c.names);
        EXPECT_EQ(Value(sp, "--start"), sub);
    }
}

TEST_F(Request, TheDrivesAndTheDialogComeFromTheSetting) {
    portal::Plan p = Plan(RequestInput{});
    // A removed drive is stated as "none" and not left out.
    EXPECT_EQ(Values(p, "--mount"), (Args{"C:=" + home, "Z:=none"}));
    // Without a home on any drive there is no start at all: fdialog's own.
    setting.drives = portal::DefaultDrives("");
    setting.home = "";
    std::vector<std::string> notes;
    // Z: is configured before D:, but the mounts below are expected in the order of their letters.
    // D: is a usable drive and still does not stand in for the missing home as a start.
    portal::ApplyConfig(setting.drives, "Z:=none\nD:=" + outside, "", notes);
    p = Plan(RequestInput{});
    EXPECT_EQ(Value(p, "--start"), "");
    EXPECT_EQ(Values(p, "--mount"), (Args{"C:=none", "D:=" + outside, "Z:=none"}));
}

TEST_F(Request, TheChildsEndBecomesTheResponse) {
    // Plans made by hand, without PlanDialog: the method and the directory flag are all that tells
    // these three apart.
    portal::Plan open;
    portal::Plan folder;
    folder.directory = true;
    portal::Plan save;
    save.method = Method::SaveFile;
    struct Case {
        const char* what;
        // A reference, so the three plans above must outlive the table.
        const portal::Plan& plan;
        bool exited;
        int code;
        std::string output;
        // 0 is success, 1 cancelled by the user, 2 ended in some other way. Success takes a normal
        // exit with code 0 and exactly one absolute path closed by a NUL. Exit codes 1 and 4 count
        // as cancelling; a killed dialog gives 2 even when its output holds a good path.
        uint32_t response;
        Args paths;
        // The folder to remember: the parent of a chosen file, or the chosen folder itself. For
        // "/a\nb" that is "/".
        std::string folder;
    } cases[] = {
        {"a file", open, true, 0, Z(file), 0, {file}, sub},
        {"a folder", folder, true, 0, Z(sub), 0, {sub}, sub},
        {"a name to save", save, true, 0, Z(sub + "/new.txt"), 0, {sub + "/new.txt"}, sub},
        {"a path with a line feed", open, true, 0, Z("/a\nb"), 0, {"/a\nb"}, "/"},
        {"cancelled", open, true, 1, "", 1, {}, ""},
        {"the window closed", open, true, 4, "", 1, {}, ""},
        {"a bad setting", open, true, 2, "", 2, {}, ""},
        {"a failure", open, true, 255, "", 2, {}, ""},
        {"killed", open, false, 9, Z(file), 2, {}, ""},
        {"0 without an answer", open, true, 0, "", 2, {}, ""},
        {"0 with no NUL", open, true, 0, file, 2, {}, ""},
        {"0 with two answers", open, true, 0, Z(file) + Z(file), 2, {}, ""},
        {"0 with a relative path", open, true, 0, Z("a.txt"), 2, {}, ""},
        {"0 with a lone NUL", open, true, 0, Z(""), 2, {}, ""},
    };
    for (const Case& c : cases) {
        portal::Answer a = portal::ReadAnswer(c.plan, c.exited, c.code, c.output);
        EXPECT_EQ(a.response, c.response) << c.what;
        EXPECT_EQ(a.paths, c.paths) << c.what;
        EXPECT_EQ(a.folder, c.folder) << c.what;
        // A note belongs to response 2 and to no other: cancelling is no failure.
        EXPECT_EQ(a.note.empty(), c.response != 2) << c.what;
    }
}

TEST_F(Request, SavedFilesGetFreeNames) {
    tree.File("home/sub dir/a.txt");
    tree.File("home/sub dir/a (2).txt");
    tree.File("home/sub dir/.profile");
    tree.File("home/sub dir/README");
    portal::Plan p;
    p.method = Method::SaveFiles;
    p.directory = true;
    // Each name shows one rule. "a.txt" and "a (2).txt" exist, so the next free number is 3. The
    // number goes before the extension, but the dot that starts ".profile" begins no extension.
    // The second "new.txt" finds no file on disk and still gets "(2)", because the first one has
    // taken the name within this answer.
    p.saveNames = {"a.txt", "new.txt", ".profile", "README", "new.txt"};
    portal::Answer a = portal::ReadAnswer(p, true, 0, Z(sub));
    EXPECT_EQ(a.response, 0u);
    EXPECT_EQ(a.paths, (Args{sub + "/a (3).txt", sub + "/new.txt", sub + "/.profile (2)", sub + "/README (2)",
                             sub + "/new (2).txt"}));
    EXPECT_EQ(a.folder, sub);
}

}  // namespace
