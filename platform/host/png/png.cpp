// PNG writing with libpng. libpng reports errors by longjmp, so the code
// between setjmp and the end of a write holds no object with a destructor.
#include "platform/host/png/png.h"

#include <fcntl.h>
#include <limits.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace png {

namespace {

struct WriteJob {
    const char* path;
    const uint8_t* data;  // rows of rowBytes each
    int width, height;
    int colorType;  // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGB
    const uint8_t (*palette)[3];
    char message[160];  // libpng's error text
};

void OnError(png_structp p, png_const_charp msg) {
    auto* job = static_cast<WriteJob*>(png_get_error_ptr(p));
    std::snprintf(job->message, sizeof job->message, "%s", msg);
    png_longjmp(p, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Writes the image into an open file; false with job.message set.
bool WriteTo(FILE* f, WriteJob& job) {
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), 8,
                 job.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            pal[i] = png_color{job.palette[i][0], job.palette[i][1], job.palette[i][2]};
        png_set_PLTE(p, info, pal, 256);
    }
    png_write_info(p, info);
    size_t rowBytes = static_cast<size_t>(job.width) * (job.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1);
    for (int y = 0; y < job.height; ++y) png_write_row(p, job.data + rowBytes * static_cast<size_t>(y));
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return true;
}

// The file a picture at path replaces ("" for none yet) and its status,
// or why it may not be written there.
std::string ResolveTarget(const std::string& path, std::string& file, struct stat& st, bool& exists) {
    file = path;
    exists = false;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!realpath(path.c_str(), real)) {
            if (errno != ENOENT) return std::string("a symlink: ") + std::strerror(errno);
            return "a symlink that leads to nothing";
        }
        file = real;
        if (stat(real, &st) != 0) return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    exists = true;
    return "";
}

// A new file beside file, made by us alone (O_EXCL); -1 when none can be.
int MakeBeside(const std::string& file, std::string& made) {
    size_t cut = file.rfind('/');
    std::string dir = cut == std::string::npos ? "." : file.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? file : file.substr(cut + 1);
    if (cut != std::string::npos) dir.pop_back();
    if (dir.empty()) dir = "/";
    for (int n = 0; n < 100; ++n) {
        made = (dir == "/" ? "" : dir) + "/." + base + "." + std::to_string(getpid()) + "." +
               std::to_string(n) + ".part";
        int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Puts the finished file made in place of file. What stood there is
// replaced only if it is still the regular file checked before (st), and a
// name that was free then is taken only if it still is: the two are
// exchanged atomically and what came out is looked at, so that nothing that
// appeared there meanwhile (a FIFO, a directory, another file) is removed.
// Where the file system cannot exchange, a plain rename serves. "" or why
// not; the file made is gone either way, and nothing else.
std::string PutInPlace(const std::string& made, const std::string& file, const struct stat& st, bool exists) {
    constexpr unsigned NoReplace = 1, Exchange = 2;  // RENAME_NOREPLACE, RENAME_EXCHANGE
    auto rename2 = [](const std::string& a, const std::string& b, unsigned how) {
        return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), how));
    };
    if (rename2(made, file, exists ? Exchange : NoReplace) != 0) {
        std::string why = errno == EEXIST ? "something appeared there meanwhile; nothing written"
                          : errno != EINVAL && errno != ENOSYS      ? std::strerror(errno)
                          : rename(made.c_str(), file.c_str()) == 0 ? ""
                                                                    : std::strerror(errno);
        if (!why.empty()) unlink(made.c_str());
        return why;
    }
    if (!exists) return "";
    struct stat out;
    if (lstat(made.c_str(), &out) == 0 && S_ISREG(out.st_mode) && out.st_dev == st.st_dev &&
        out.st_ino == st.st_ino) {
        unlink(made.c_str());  // the picture it replaces
        return "";
    }
    // Back as it was found: what is at made is ours again, and only then removed.
    if (rename2(made, file, Exchange) == 0) unlink(made.c_str());
    return "it changed meanwhile; nothing written";
}

bool Write(WriteJob& job, std::string& err) {
    job.message[0] = '\0';
    const std::string cannot = std::string("cannot write ") + job.path + ": ";
    std::string file, made;
    struct stat st {};
    bool exists = false;
    if (std::string fault = ResolveTarget(job.path, file, st, exists); !fault.empty()) {
        err = cannot + fault + "; nothing written";
        return false;
    }
    int fd = MakeBeside(file, made);
    if (fd < 0) {
        err = cannot + std::strerror(errno);
        return false;
    }
    if (exists) fchmod(fd, st.st_mode & 07777);  // the replaced file's permissions
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        err = cannot + std::strerror(errno);
        close(fd);
        unlink(made.c_str());
        return false;
    }
    bool ok = WriteTo(f, job);
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        std::snprintf(job.message, sizeof job.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        unlink(made.c_str());  // only the new file; the target stays as it was
    } else if (std::string why = PutInPlace(made, file, st, exists); !why.empty()) {
        ok = false;
        std::snprintf(job.message, sizeof job.message, "%s", why.c_str());
    }
    if (!ok) err = cannot + (job.message[0] ? job.message : "libpng failed");
    return ok;
}

}  // namespace

std::string TargetFault(const std::string& path) {
    std::string file;
    struct stat st;
    bool exists;
    std::string fault = ResolveTarget(path, file, st, exists);
    // What the host cannot tell yet (a missing directory, no permission)
    // is the write's to report.
    return fault.rfind("a ", 0) == 0 || fault.rfind("not ", 0) == 0 ? fault : "";
}

bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string& err) {
    WriteJob job{path.c_str(), pixels, width, height, PNG_COLOR_TYPE_PALETTE, palette, {}};
    return Write(job, err);
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& err) {
    WriteJob job{path.c_str(), rgb, width, height, PNG_COLOR_TYPE_RGB, nullptr, {}};
    return Write(job, err);
}

}  // namespace png
