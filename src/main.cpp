// drel: the command-line front end of the document library.
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/dispatch.h"
#include "smart_export/document.h"

int main(int argc, char** argv) {
    drel::cli::init_console();
    drel::cli::set_smart_export_runner(&drel::smart_export::run_smart_export);
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return drel::cli::dispatch_command(args);
}
