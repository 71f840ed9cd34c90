// mirn_export_worker: one export request per process (see worker_main).
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/warnings.h"
#include "worker/directions/library_directions.h"
#include "worker/main/worker_main.h"

int main(int argc, char** argv) {
    // A host that closes its end of standard output sees the run end with
    // OUTPUT_CLOSED, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
    // The ZIP reader converts each entry's time with mktime(), which reads the
    // zone file again on every call while TZ is unset; naming the system's
    // own zone file keeps the zone and reads it once.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    // Standard error carries the one failure line and nothing else: the
    // libraries' warning lines about damaged input are not the host's to read.
    drel::base::silence_warnings(true);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    mirn::directions::LibraryDirections directions;
    return mirn::worker::worker_main(args, directions);
}
