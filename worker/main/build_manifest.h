#pragma once
// The build manifest: which sources of the worker, the document library and
// the word library this program was built from, and the formats it makes.
// The text is written at build time (worker/build_manifest.py) and stored in
// the program.

#include <expected>
#include <string>
#include <string_view>

#include "word/doc/json.h"

namespace mirn::worker {

// The stored text: compact JSON, every object's keys ascending.
extern const std::string_view kStoredBuildManifest;

// The stored manifest parsed again (keys kept ascending, so its compact text
// is the stored text), or "INVALID_BUILD_MANIFEST".
std::expected<tressel::doc::Json, std::string> load_build_manifest();

// The manifest's `engineManifestHash`, loaded again; "INVALID_BUILD_MANIFEST"
// when the manifest does not parse or holds no such text.
std::expected<std::string, std::string> engine_manifest_hash();

}  // namespace mirn::worker
