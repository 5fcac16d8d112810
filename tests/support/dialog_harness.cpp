// End-to-end runs of build/fdialog on temporary host trees, and the reading
// of its screenshots as text. Relies on libpng (through the platform's link)
// and on the font file the build puts next to the program.
#include "tests/support/dialog_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/png_read.h"
#include "tests/support/scratch.h"

namespace dlgtest {

namespace fs = std::filesystem;

// The environment wins over the directory compiled in, and "build" is the last resort. An empty
// variable counts as unset.
std::string BinaryDir() {
    const char* d = std::getenv("FDIALOG_BINARY_DIR");
#ifdef FDIALOG_BINARY_DIR
    if (!d || !*d) d = FDIALOG_BINARY_DIR;
#endif
    return d && *d ? d : "build";
}

// A comma begins an option in a mount, as in the ",ro" that Play appends, so a comma of the path
// is doubled: "/a,b" becomes "/a,,b".
std::string MountDir(const std::string& dir) {
    std::string r;
    for (char c : dir) r += c == ',' ? std::string(",,") : std::string(1, c);
    return r;
}

// A file that cannot be opened gives "", the same as an empty one.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// [SECTION] The font, read once

struct FontBits {
    int W = 5, H = 7;
    std::vector<uint8_t> Bits;
    // Glyphs and rows follow each other without padding, 35 bits a glyph, highest bit first. Glyph
    // 1, row 0, column 0 is bit 35: byte 4, shifted right by 7 - 3 = 4.
    bool Bit(int c, int row, int col) const {
        size_t b = static_cast<size_t>(c * W * H + row * W + col);
        return (Bits[b / 8] >> (7 - b % 8)) & 1;
    }
};

const FontBits& Font() {
    static FontBits font = [] {
        FontBits f;
        std::string data = Slurp(BinaryDir() + "/5x7font.DAT");
        f.Bits.assign(data.begin(), data.end());
        // 256 glyphs of 35 bits make 8960 bits, or 1120 bytes. Data of another size, such as that
        // of a missing font, is replaced by clear bits so that Bit stays within the vector.
        if (f.Bits.size() != 1120) f.Bits.assign(1120, 0);
        return f;
    }();
    return font;
}

// Glyph c fits the cell when its set pixels share one colour and its clear
// pixels another.
bool Fits(const Shot& s, int x, int y, int c, int& fg) {
    const FontBits& f = Font();
    // -1 means that no pixel of that sort has been seen yet; the first one sets the colour the
    // others must share. A blank glyph never sets on, so it hands back fg as -1.
    int on = -1, off = -1;
    for (int r = 0; r < f.H; ++r)
        for (int col = 0; col < f.W; ++col) {
            int px = s.At(x + col, y + r);
            int& want = f.Bit(c, r, col) ? on : off;
            if (want == -1) want = px;
            if (want != px) return false;
        }
    if (on != -1 && on == off) return false;  // a uniform cell is a space
    fg = on;
    return true;
}

// Printable ASCII first, so that look-alikes read as the common character.
const std::vector<int>& MatchOrder() {
    static std::vector<int> order = [] {
        std::vector<int> o;
        for (int c = 32; c < 127; ++c) o.push_back(c);
        for (int c = 0; c < 256; ++c)
            if (c < 32 || c >= 127) o.push_back(c);
        return o;
    }();
    return order;
}

// Pixels of the cell that glyph c in colours fg on bg would get wrong.
int Mismatches(const Shot& s, int x, int y, int c, int fg, int bg) {
    // Between 0 and 35, one for each pixel of the cell.
    const FontBits& f = Font();
    int bad = 0;
    for (int r = 0; r < f.H; ++r)
        for (int col = 0; col < f.W; ++col) bad += s.At(x + col, y + r) != (f.Bit(c, r, col) ? fg : bg);
    return bad;
}

// The glyph that fits best when a caret bar or block was XORed into the
// cell: no more than one column (7 pixels) wrong, in the cell's two most
// common colours.
char NearestChar(const Shot& s, int x, int y, int& fg) {
    int count[256] = {};
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col) ++count[s.At(x + col, y + r)];
    // a is the most common colour and b the runner-up; a tie goes to the lower number. With a
    // single colour there is no b and nothing to compare.
    int a = 0, b = -1;
    for (int i = 1; i < 256; ++i)
        if (count[i] > count[a]) a = i;
    for (int i = 0; i < 256; ++i)
        if (i != a && count[i] > 0 && (b < 0 || count[i] > count[b])) b = i;
    if (b < 0) return '?';
    // 8 is one more than the pixels allowed to be wrong, so a glyph with 7 still counts and one
    // with 8 does not.
    int best = -1, bestBad = 8;
    for (int c : MatchOrder())
        for (int swap = 0; swap < 2; ++swap) {
            // Both ways round are tried, since a caret block can make the text colour the more
            // common one. A later glyph has to be strictly better, so on a tie the earlier one in
            // MatchOrder stays.
            int f = swap ? b : a, g = swap ? a : b;
            int bad = Mismatches(s, x, y, c, f, g);
            if (bad < bestBad) {
                best = c;
                bestBad = bad;
                fg = f;
            }
        }
    return best < 0 ? '?' : static_cast<char>(best);
}

char CellChar(const Shot& s, int x, int y, int& fg) {
    fg = -1;
    // A cell that is not wholly inside the picture reads as '?', which keeps the pixel reads below
    // within its bounds.
    if (x < 0 || y < 0 || x + 5 > s.Width || y + 7 > s.Height) return '?';
    // Exact fits come first; only when none is found does the code below choose between a uniform
    // cell and one disturbed by a caret.
    for (int c : MatchOrder())
        if (Fits(s, x, y, c, fg)) return static_cast<char>(c);
    // A uniform cell: space.
    uint8_t first = s.At(x, y);
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
            if (s.At(x + col, y + r) != first) return NearestChar(s, x, y, fg);
    fg = -1;
    return ' ';
}

}  // namespace

// [SECTION] Screenshots

namespace {

// Reads an open PNG into shot; false on any fault (libpng jumps back here).
bool ReadPng(FILE* fp, Shot& shot) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // An error in libpng jumps back to setjmp, which then returns nonzero: the block is skipped
    // and ok is still false. For that reason ok is set only after the last read.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, fp);
        png_read_info(png, info);
        // Only palette pictures are taken, so that the pixels are palette numbers and not colours;
        // another kind leaves ok false.
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
            // Pixels of 1, 2 or 4 bits are spread to a byte each, which makes a row Width bytes
            // long as the buffer below expects. The update has to follow the request and come
            // before the rows are read.
            if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
            png_read_update_info(png, info);
            shot.Width = static_cast<int>(png_get_image_width(png, info));
            shot.Height = static_cast<int>(png_get_image_height(png, info));
            shot.Pixels.resize(static_cast<size_t>(shot.Width) * static_cast<size_t>(shot.Height));
            // The rows point into Pixels, which therefore has its full size before this and must
            // not be resized until the reading is over.
            std::vector<png_bytep> rows(static_cast<size_t>(shot.Height));
            for (size_t y = 0; y < rows.size(); ++y)
                rows[y] = &shot.Pixels[y * static_cast<size_t>(shot.Width)];
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

Shot LoadPalettePng(const std::string& path) {
    Shot shot;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return shot;
    bool ok = ReadPng(fp, shot);
    std::fclose(fp);
    // A picture that broke off half way is dropped whole, so a caller sees the same empty Shot as
    // for a missing file.
    return ok ? shot : Shot();
}

std::string ReadText(const Shot& shot, int x, int y, int cells) {
    std::string s;
    int fg;
    // Cells lie 5 pixels apart without a gap, so x must be the exact left edge of the first one.
    for (int i = 0; i < cells; ++i) s += CellChar(shot, x + 5 * i, y, fg);
    return s;
}

// The colour of the first cell that reads as a character. Spaces and unreadable cells are passed
// over, and -1 means that no cell had one.
int TextColour(const Shot& shot, int x, int y, int cells) {
    int fg;
    for (int i = 0; i < cells; ++i) {
        char c = CellChar(shot, x + 5 * i, y, fg);
        if (c != ' ' && c != '?' && fg >= 0) return fg;
    }
    return -1;
}

// The most common colour in the run of cells, the lower number on a tie. There is no check of
// bounds here as in CellChar, so the cells have to lie inside the picture.
int Background(const Shot& shot, int x, int y, int cells) {
    int count[256] = {};
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5 * cells; ++col) ++count[shot.At(x + col, y + r)];
    int best = 0;
    for (int i = 1; i < 256; ++i)
        if (count[i] > count[best]) best = i;
    return best;
}

// A number of ten cells in groups of 1, 3, 3 and 3, each with 3 pixels of space before it: they
// start at x + 3, x + 11, x + 29 and x + 47. The spaces between groups do not show up in the text,
// but blank cells do.
std::string ReadGrouped(const Shot& shot, int x, int y) {
    return ReadText(shot, x + 3, y, 1) + ReadText(shot, x + 5 + 6, y, 3) + ReadText(shot, x + 20 + 9, y, 3) +
           ReadText(shot, x + 35 + 12, y, 3);
}

int FindText(const Shot& shot, int y, const std::string& text) {
    int n = static_cast<int>(text.size());
    // Every pixel column is tried, as text need not sit on a grid of 5. The first character is
    // compared alone to spare reading the whole text at each column; the leftmost match wins.
    for (int x = 0; x + 5 * n <= shot.Width; ++x) {
        int fg;
        if (CellChar(shot, x, y, fg) != text[0]) continue;
        if (ReadText(shot, x, y, n) == text) return x;
    }
    return -1;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// [SECTION] The tree and the run

DialogRun::DialogRun() {
    // Below the root, "c" becomes drive C: in Play, and "run" is the working directory that takes
    // the script, the output and the shots.
    root_ = scratch::MakeTempDir("fdlg-");
    chmod(root_.c_str(), 0755);
    scratch::MakeDirs(root_ + "/c");
    scratch::MakeDirs(root_ + "/run");
}

DialogRun::~DialogRun() {
    std::error_code ec;
    if (const char* keep = std::getenv("FDIALOG_KEEP_RUNS"); keep && *keep) {  // to look at a run's shots
        std::fprintf(stderr, "kept %s\n", root_.c_str());
        return;
    }
    // Read-only entries must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // Only a directory whose name starts with "fdlg-" is deleted, so an empty root_ removes
    // nothing.
    if (!root_.empty() && fs::path(root_).filename().string().rfind("fdlg-", 0) == 0)
        fs::remove_all(root_, ec);
}

void DialogRun::File(const std::string& rel, const std::string& content, int mtimeYear) {
    scratch::WriteFile(Path(rel), content);  // mode 0644 whatever the umask
    // The year is only noted here and set by PinTimes at the next run; 0 means that none was asked
    // for and DefaultYear applies.
    if (mtimeYear) years_[rel] = mtimeYear;
}

void DialogRun::Dir(const std::string& rel, int mtimeYear) {
    scratch::MakeDirs(Path(rel));  // mode 0755 whatever the umask
    if (mtimeYear) years_[rel] = mtimeYear;
}

namespace {

// 7 March of the year, 13:45 local time.
std::time_t FixedTime(int year) {
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so 2 is March. With tm_isdst at -1,
    // mktime works out by itself whether summer time holds.
    tm.tm_year = year - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// Done just before a run, after the whole tree is made: making an entry
// changes the time of the directory that holds it.
void DialogRun::PinTimes() const {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The path relative to the root is the key under which File and Dir noted the year, so
        // they have to be given the same spelling, such as "c/a.txt".
        std::string rel = fs::relative(it->path(), root_, ec).string();
        if (rel == "run" || rel.rfind("run/", 0) == 0) continue;
        auto given = years_.find(rel);
        std::time_t t = FixedTime(given != years_.end() ? given->second : DefaultYear);
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        // A symbolic link gets the time itself, and its target is left alone.
        utimensat(AT_FDCWD, it->path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

void DialogRun::ReadOnly(const std::string& rel) {
    fs::permissions(Path(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

bool DialogRun::Exists(const std::string& rel) const {
    std::error_code ec;
    // Asks about the entry itself, so a link whose target is missing still exists.
    return fs::exists(fs::symlink_status(Path(rel), ec));
}

std::string DialogRun::Read(const std::string& rel) const {
    return Slurp(Path(rel));
}

RunResult DialogRun::Play(const std::vector<std::string>& script, const std::vector<std::string>& extra) {
    PinTimes();
    std::string scriptPath = Path("run/script.txt");
    {
        // The block ends the stream's life, so the script is written out in full before the
        // program is started.
        std::ofstream out(scriptPath);
        out << "wait 3\n";  // the dialog is up and polling from here on
        for (const std::string& line : script) out << line << "\n";
        out << "wait 5\n";  // a hot key fires one dispatch after its key
    }
    // The program runs inside "run", so shots the script names without a path land where LoadShot
    // looks. Each path is quoted for the shell, and && keeps the program from starting if the
    // change of directory fails.
    std::string cmd = "cd " + Quote(Path("run")) + " && " + Quote(BinaryDir() + "/fdialog") +
                      " --headless --script " + Quote(scriptPath) + " --mount " +
                      Quote("C:=" + MountDir(Path("c")) + DiskFigures) + " --mount Z:=none --mount " +
                      Quote("Y:=" + MountDir(BinaryDir()) + ",ro");
    // Each extra string stays one argument, spaces included, and comes after the fixed ones.
    for (const std::string& e : extra) cmd += " " + Quote(e);
    cmd += " >" + Quote(Path("run/out.txt")) + " 2>" + Quote(Path("run/err.txt")) + " </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    // A death by signal is given as 128 plus its number, the shell's own custom: signal 11 reads
    // as 139 whether it ended the shell or the program under it.
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    r.Out = Slurp(Path("run/out.txt"));
    r.Err = Slurp(Path("run/err.txt"));
    return r;
}

Shot DialogRun::LoadShot(const std::string& name) const {
    return LoadPalettePng(Path("run/" + name));
}

// [SECTION] The pictures of docs/screenshots

namespace {

std::string Hex(const std::array<uint8_t, 3>& c) {
    // Room for "#", six digits and the closing NUL.
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c[0], c[1], c[2]);
    return s;
}

// "" when the two pictures show the same colour at every pixel, else what differs.
std::string PictureDifference(const testpng::Image& want, const testpng::Image& got) {
    // Sizes are settled first, because the loops below use the wanted size for both pictures.
    if (want.width != got.width || want.height != got.height)
        return "the size is " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", not " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    int differing = 0, firstX = -1, firstY = -1;
    // Goes row by row from the top; the count is raised at every difference, but the place is kept
    // only for the first.
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (want.Rgb(x, y) != got.Rgb(x, y) && differing++ == 0) firstX = x, firstY = y;
    if (differing == 0) return "";
    return std::to_string(differing) + " of " + std::to_string(want.width * want.height) +
           " pixels differ, the first at " + std::to_string(firstX) + "," + std::to_string(firstY) + " (" +
           Hex(got.Rgb(firstX, firstY)) + " instead of " + Hex(want.Rgb(firstX, firstY)) + ")";
}

}  // namespace

std::string SourceDir() {
#ifdef FDIALOG_SOURCE_DIR
    return FDIALOG_SOURCE_DIR;
#else
    std::string f = __FILE__;
    // Cuts the path of this source at the tests folder: "/src/tests/support/dialog_harness.cpp"
    // gives "/src". When that part is not found, the current directory serves.
    size_t cut = f.rfind("/tests/support/");
    return cut == std::string::npos ? std::string(".") : f.substr(0, cut);
#endif
}

// With FDIALOG_SHOTS_DIR set, the shot is copied there under its new name and nothing is compared.
// Otherwise it is held against the stored picture, and a difference fails the test and leaves a
// copy to look at.
void DialogRun::Keep(const std::string& name, const std::string& as) const {
    const std::string shot = Path("run/" + name);
    std::error_code ec;
    if (const char* dir = std::getenv("FDIALOG_SHOTS_DIR"); dir && *dir) {  // making the pictures anew
        fs::copy_file(shot, fs::path(dir) / as, fs::copy_options::overwrite_existing, ec);
        return;
    }
    const std::string golden = SourceDir() + "/docs/screenshots/" + as;
    // For "open.png" this is golden/open-ACTUAL.png in the build directory.
    const fs::path actual = fs::path(BinaryDir()) / "golden" / (fs::path(as).stem().string() + "-ACTUAL.png");
    testpng::Image want, got;
    std::string err;
    if (!testpng::ReadPng(golden, want, err)) {
        ADD_FAILURE() << "docs/screenshots/" << as << ": " << err;
        return;
    }
    // A shot that cannot be read counts as a difference, with the reader's error as its
    // description.
    std::string difference = testpng::ReadPng(shot, got, err) ? PictureDifference(want, got) : err;
    if (difference.empty()) {
        fs::remove(actual, ec);  // an earlier mismatch that is mended
        return;
    }
    fs::create_directories(actual.parent_path(), ec);
    fs::copy_file(shot, actual, fs::copy_options::overwrite_existing, ec);
    ADD_FAILURE() << "the screen differs from docs/screenshots/" << as << ": " << difference
                  << ".\nWhat the program drew: " << actual.string()
                  << "\nLook at both; if the change is meant, make the pictures anew with\n"
                  << "  FDIALOG_SHOTS_DIR=" << SourceDir() << "/docs/screenshots " << BinaryDir()
                  << "/tests/test_filedlg --gtest_filter='Dialog*'";
}

}  // namespace dlgtest
