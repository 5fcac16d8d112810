// Scripts from outside that never end: a script larger than the program
// takes is refused once that much has been read, whatever is still to come,
// so an endless stream on standard input cannot keep the program reading.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/dialog_harness.h"

namespace {

struct Ended {
    bool inTime = false;
    int exitCode = -1;
    std::string err;
};

// Feeds `bytes` of script text into the program's standard input and keeps
// the pipe open (no end of file); gives the program 20 seconds to end.
Ended FeedWithoutEnd(size_t bytes) {
    dlgtest::DialogRun run;
    int in[2];
    if (pipe(in) != 0) return {};
    std::string errPath = run.Path("run/err.txt");
    std::string program = std::string(std::getenv("FDIALOG_BINARY_DIR")) + "/fdialog";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        close(in[1]);
        freopen(errPath.c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        std::string c = "C:=" + run.Path("c");
        execl(program.c_str(), "fdialog", "--headless", "--script", "-", "--mount", c.c_str(), "--mount",
              "Z:=none", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    const std::string line = "wait 1\n";
    std::string chunk;
    while (chunk.size() < 65536) chunk += line;
    for (size_t sent = 0; sent < bytes;) {
        ssize_t n = write(in[1], chunk.data(), chunk.size());
        if (n <= 0) break;  // the program stopped reading and went away
        sent += static_cast<size_t>(n);
    }
    Ended e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(in[1]);
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(in[1]);
    e.inTime = true;
    e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* f = std::fopen(errPath.c_str(), "r");
    char buf[512];
    while (f && std::fgets(buf, sizeof buf, f)) e.err += buf;
    if (f) std::fclose(f);
    return e;
}

}  // namespace

TEST(HostileScript, EndlessStandardInputIsRefusedAfterTheLimit) {
    Ended e = FeedWithoutEnd(2u << 20);
    ASSERT_TRUE(e.inTime) << "the program kept reading a script with no end";
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_NE(e.err.find("larger than 1 MiB"), std::string::npos) << e.err;
}
