#pragma once
// Shared pieces of the worker's tests: requests and inputs written to a
// temporary folder, runs of the built program, and check_stream.py over
// what it wrote.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/run_drel.h"
#include "worker/main/fidelity_report.h"

namespace mirn::testing {

namespace fs = std::filesystem;

inline fs::path worker_binary() { return MIRN_WORKER_BINARY; }
inline fs::path check_stream_script() { return MIRN_CHECK_STREAM; }

inline std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

inline void write_file(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void write_file(const fs::path& path, std::string_view text) { write_file(path, bytes_of(text)); }

inline std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The eight request members, as JSON values written in declared order.
struct RequestFields {
    nlohmann::json version = 1;
    std::string operationId = "op-1";
    std::string sourceProduct = "hwp";
    std::string sourceMode = "normal";
    std::string sourceKind = "hwp-native";
    std::string targetFormat = "docx";
    std::string sourceHash;  // the input's digest when left empty
    std::string title = "Report";

    // The word-to-HWPX direction, for ZIP inputs.
    static RequestFields word() {
        RequestFields r;
        r.sourceProduct = "word";
        r.sourceKind = "word-native";
        r.targetFormat = "hwpx";
        return r;
    }

    std::string text(std::span<const uint8_t> input) const {
        nlohmann::ordered_json j;
        j["version"] = version;
        j["operationId"] = operationId;
        j["sourceProduct"] = sourceProduct;
        j["sourceMode"] = sourceMode;
        j["sourceKind"] = sourceKind;
        j["targetFormat"] = targetFormat;
        j["sourceHash"] = sourceHash.empty() ? worker::sha256_hex(input) : sourceHash;
        j["title"] = title;
        return j.dump();
    }
};

struct WorkerRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline WorkerRun run_worker(const std::vector<std::string>& args) {
    auto run = drel::testing::run_drel(args, {}, {}, {}, worker_binary());
    return {run.status, std::move(run.out), std::move(run.err)};
}

// check_stream.py over a stream: "" when every check passed, else what it
// printed. `expect` is "empty", "success" or "error:CODE".
inline std::string check_stream(const std::string& stream, const std::string& expect,
                                const fs::path& request = {}) {
    const fs::path dir = drel::testing::make_temp_dir("stream");
    write_file(dir / "stream", stream);
    std::string cmd = "python3 '" + check_stream_script().string() + "' '" + (dir / "stream").string() +
                      "' --worker '" + worker_binary().string() + "' --expect '" + expect + "'";
    if (!request.empty()) cmd += " --request '" + request.string() + "'";
    cmd += " > '" + (dir / "report").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::string report = slurp(dir / "report");
    fs::remove_all(dir);
    if (rc == 0) return {};
    return report.empty() ? "check_stream.py failed to run" : report;
}

// One request run through the program: the request and input written to a
// folder of their own, and the result.
struct RequestRun {
    WorkerRun run;
    std::string checked;  // check_stream.py's complaints ("" when none)
};

inline RequestRun run_request(const std::string& request_text, std::span<const uint8_t> input,
                              const std::string& expect) {
    const fs::path dir = drel::testing::make_temp_dir("request");
    write_file(dir / "request.json", request_text);
    write_file(dir / "input", input);
    RequestRun r;
    r.run = run_worker({"--request", (dir / "request.json").string(), "--input", (dir / "input").string()});
    // A run that writes nothing has no envelope to compare with the request.
    r.checked = check_stream(r.run.out, expect, expect == "empty" ? fs::path{} : dir / "request.json");
    fs::remove_all(dir);
    return r;
}

}  // namespace mirn::testing
