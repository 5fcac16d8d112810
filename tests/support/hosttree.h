// A temporary host directory tree for tests, built from a short text and
// removed (with everything a test added) when the object goes away. It can
// be mounted as DOS drives; the destructor then removes every drive again.
//
// One entry a line; blank lines and lines starting with '#' are skipped.
// Paths are relative to the tree, '/' separated; parent directories are
// made as needed. In paths and targets, "\xHH" is one byte and "\\" a
// backslash, so spaces, control bytes and bytes that are not UTF-8 can be
// written ("a\x20b" is "a b").
//
//   d PATH               a directory
//   f PATH [TEXT...]     a file holding TEXT (the rest of the line, may be empty)
//   z PATH BYTES         a sparse file of BYTES bytes
//   l PATH TARGET        a symlink to TARGET (taken as written)
//   p PATH               a FIFO
//   s PATH               a Unix socket (bound, then left behind)
//   r PATH               clears every write bit of an existing entry
//   t PATH SECONDS       sets the modification time (seconds since 1970, UTC)
//
// Example:
//   HostTree tree(R"(
//     f readme.txt hello
//     d sub
//     l up ..
//   )");
//   tree.MountFresh('C');
#pragma once

#include <string>
#include <string_view>

class HostTree {
public:
    explicit HostTree(std::string_view description = "");
    ~HostTree();
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    // Adds more entries in the same notation; a line that cannot be made
    // fails the current test with the line.
    void Add(std::string_view description);

    const std::string& Root() const { return root_; }
    // The host path of a tree-relative path (escapes as above).
    std::string Path(std::string_view rel) const;
    bool Exists(std::string_view rel) const;
    std::string Read(std::string_view rel) const;

    // dos::ResetDrives(), then the tree (or its subdirectory sub) as drive
    // letter, which becomes current.
    void MountFresh(char letter = 'C', std::string_view sub = "", const std::string& label = "",
                    bool readOnly = false);
    // One more drive, without resetting the others.
    void MountAlso(char letter, std::string_view sub = "", const std::string& label = "",
                   bool readOnly = false);

    // Decodes the escapes of the notation.
    static std::string Unescape(std::string_view s);

private:
    std::string root_;
    bool mounted_ = false;
};
