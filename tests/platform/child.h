// Runs a piece of test code in a child process and collects how it ended:
// exit code (or signal), standard output and standard error. For the ways
// the program ends, which cannot be watched from inside.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/scratch.h"

namespace testchild {

struct Outcome {
    int exitCode = -1;  // -1 when it ended by a signal
    int signal = 0;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// body runs in the child; returning from it is exit code 0.
inline Outcome Run(const std::function<void()>& body) {
    int outFd = -1, errFd = -1;
    const std::string outPath = scratch::MakeTempFile("fdialog-child-out-", outFd);
    const std::string errPath = scratch::MakeTempFile("fdialog-child-err-", errFd);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    Outcome o;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    close(outFd);
    close(errFd);
    o.out = Slurp(outPath);
    o.err = Slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return o;
}

}  // namespace testchild
