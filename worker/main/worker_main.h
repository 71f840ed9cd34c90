#pragma once
// The worker's entry: prints the build manifest, or runs one export request.

#include <string>
#include <string_view>
#include <vector>

namespace mirn::worker {

class ExportDirections;

// The one line standard error receives on any failure.
inline constexpr std::string_view kFailureLine = "Native export failed; no artifact was accepted.\n";

// Takes the arguments after the program name: exactly "--manifest", or
// exactly "--request" FILE "--input" FILE in that order. Returns the exit
// status: 0 on success, 1 on any failure (after the failure line on standard
// error, and an error message on standard output once the request parsed).
// The export runs through `directions`.
int worker_main(const std::vector<std::string>& args, ExportDirections& directions);

}  // namespace mirn::worker
