/*
 * Picks one of two runs from the argument list and turns its outcome into an exit status. A
 * request run reads and parses the request file, then hands the arguments, the request and a
 * message stream to run_export. Failures come back as codes; worker_main drops the code and prints
 * the fixed failure line.
 */
#include "worker/main/worker_main.h"

#include <cstdio>
#include <expected>

#include "worker/main/build_manifest.h"
#include "worker/main/export_pipeline.h"
#include "worker/main/message_stream.h"
#include "worker/main/request.h"

namespace mirn::worker {

namespace {

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

std::expected<void, std::string> print_manifest() {
    auto manifest = load_build_manifest();
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    std::string line = tressel::doc::to_json_text(*manifest);
    line += '\n';
    return write_line(stdout, line);
}

// Relies on worker_main having checked that there are four arguments. A failure to read or parse
// returns before a stream exists, since the envelope is filled from the parsed request, so no
// error message is sent for it.
std::expected<void, std::string> run_request(const std::vector<std::string>& args, ExportDirections& directions) {
    auto bytes = read_file_limited(args[1].c_str(), kRequestFileLimit);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto request = parse_request(*bytes);
    if (!request) return fail("INVALID_REQUEST");
    // Holds a reference to the request, which must outlive the stream.
    MessageStream stream(*request);
    auto done = run_export(args, *request, stream, directions);
    if (!done) {
        // A failure to send the error message changes nothing of the outcome.
        (void)write_error_message(stream, done.error());
        return done;
    }
    return {};
}

}  // namespace

int worker_main(const std::vector<std::string>& args, ExportDirections& directions) {
    std::expected<void, std::string> result;
    if (args.size() == 1 && args[0] == "--manifest")
        result = print_manifest();
    else if (args.size() == 4 && args[0] == "--request" && args[2] == "--input")
        result = run_request(args, directions);
    else
        result = fail("INVALID_ARGUMENTS");
    if (result) return 0;
    std::fwrite(kFailureLine.data(), 1, kFailureLine.size(), stderr);
    std::fflush(stderr);
    return 1;
}

}  // namespace mirn::worker
