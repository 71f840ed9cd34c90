/*
 * Checks that the stored build manifest parses and prints back to the same text, that its members
 * have the expected values or hash forms, and that its own hash covers the rest. Each test loads
 * the manifest for itself, so erasing a member in one leaves the others untouched.
 */
#include "worker/main/build_manifest.h"

#include <gtest/gtest.h>

#include <regex>

#include "worker/main/fidelity_report.h"

namespace mirn::worker {
namespace {

TEST(BuildManifest, ParsesBackToTheStoredText) {
    const auto manifest = load_build_manifest();
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(tressel::doc::to_json_text(*manifest), kStoredBuildManifest);
}

TEST(BuildManifest, MembersAndTheirForms) {
    const auto m = load_build_manifest().value();
    const std::regex hex40("[0-9a-f]{40}"), hex64("[0-9a-f]{64}");
    EXPECT_EQ(m["bridgeVersion"], "1.0.0");
    EXPECT_EQ(m["version"], 1);
    EXPECT_EQ(m["targetFormats"], tressel::doc::Json::array({"docx", "hwpx"}));
    ASSERT_EQ(m["engines"].size(), 2u);
    for (const char* key : {"hwp", "word"})
        EXPECT_TRUE(std::regex_match(m["engines"][key].get<std::string>(), hex40)) << key;
    ASSERT_EQ(m["sourceHashes"].size(), 4u);
    for (const char* key : {"bridge", "hwp", "word", "build"})
        EXPECT_TRUE(std::regex_match(m["sourceHashes"][key].get<std::string>(), hex64)) << key;
}

TEST(BuildManifest, EngineManifestHashCoversTheOtherMembers) {
    auto m = load_build_manifest().value();
    const std::string stated = m["engineManifestHash"];
    // The hash cannot cover itself, so it leaves the object before the rest is printed and hashed;
    // any change to another member must come with a new hash.
    m.erase("engineManifestHash");
    EXPECT_EQ(sha256_hex(tressel::doc::to_json_text(m)), stated);
    EXPECT_EQ(engine_manifest_hash().value(), stated);
}

}  // namespace
}  // namespace mirn::worker
