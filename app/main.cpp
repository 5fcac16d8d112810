// The program's entry: the emulated PC starts first, then the system's own
// run sequence.
#include "app/run.h"
#include "platform/host/start/host.h"

int main(int argc, char** argv) {
    host::StartPlatform(argc, argv);
    app::RunProgram();  // never returns: the program ends through Halt
}
