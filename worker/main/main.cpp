// mirn_export_worker: one export request per process (see worker_main).
#include <csignal>
#include <string>
#include <vector>

#include "worker/main/worker_main.h"

int main(int argc, char** argv) {
    // A host that closes its end of standard output sees the run end with
    // OUTPUT_CLOSED, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return mirn::worker::worker_main(args);
}
