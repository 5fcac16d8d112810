// Runs a piece of the system in a child process and hands back what it
// wrote and how it ended, so that fatal reports (which end the program)
// can be checked line by line. Used by the graphics and application tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace testcap {

constexpr int Returned = 200;  // exit code when the piece returned normally

struct Outcome {
    int code = -1;    // exit code; Returned when the piece came back; -1 killed
    std::string out;  // standard output
    std::string err;  // standard error
    // Standard output split at line feeds (the last, unterminated piece too).
    std::vector<std::string> Lines() const {
        std::vector<std::string> r;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) r.push_back(l);
        return r;
    }
};

inline std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

template <class F>
Outcome RunCaptured(F fn) {
    int outFd = -1, errFd = -1;
    const std::string outPath = scratch::MakeTempFile("fdtest-out", outFd);
    const std::string errPath = scratch::MakeTempFile("fdtest-err", errFd);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        fn();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(Returned);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);
    Outcome o;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Slurp(outPath);
    o.err = Slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return o;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace testcap
