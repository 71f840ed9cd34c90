/*
 * Parses the stored manifest text anew on each call and reads one hash out of it, with one error
 * code for bad text and missing hash alike.
 */
#include "worker/main/build_manifest.h"

namespace mirn::worker {

std::expected<tressel::doc::Json, std::string> load_build_manifest() {
    // With exceptions off, malformed text yields a discarded value, tested below.
    auto manifest = tressel::doc::Json::parse(kStoredBuildManifest, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return std::unexpected(std::string("INVALID_BUILD_MANIFEST"));
    return manifest;
}

std::expected<std::string, std::string> engine_manifest_hash() {
    auto manifest = load_build_manifest();
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    const auto it = manifest->find("engineManifestHash");
    if (it == manifest->end() || !it->is_string()) return std::unexpected(std::string("INVALID_BUILD_MANIFEST"));
    return it->get<std::string>();
}

}  // namespace mirn::worker
