// A scratch directory tree for the portal tests: made under $TMPDIR (or
// /tmp) with a space in its name, removed at the end of the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace portal_test {

class Tree {
public:
    Tree() {
        const char* t = getenv("TMPDIR");
        std::string tmpl = std::string(t && t[0] == '/' ? t : "/tmp") + "/fdlg portal XXXXXX";
        char* made = mkdtemp(tmpl.data());
        EXPECT_NE(made, nullptr);
        root_ = made ? std::filesystem::canonical(made).string() : "/nonexistent";
    }
    ~Tree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const std::string& root() const { return root_; }
    // root/rel, its directories made.
    std::string Dir(const std::string& rel) const {
        std::string p = root_ + "/" + rel;
        std::filesystem::create_directories(p);
        return p;
    }
    std::string File(const std::string& rel, const std::string& text = "x") const {
        std::string p = root_ + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::string root_;
};

}  // namespace portal_test
