#pragma once
// Track-change review of HWPX packages: the scan of the changes recorded in
// a package, the accepted (final) form of its sections, the entries kept
// with the document ("__drel_review_*") and the guard that keeps a loaded
// package from being overwritten by a changed document.
//
// Load:  parse_hwpx_reviewed(bytes) reads the package with a HwpxReview,
//        which scans the changes, rewrites the sections into their accepted
//        form when every change is simple, and attaches the entries;
//        load_document then calls store_review_baseline.
// Save:  every HWPX save asks kept_review_package(doc) first: the loaded
//        package (unchanged document), nothing (serialize as usual), or an
//        error (changed document with unresolved changes).
//
// Only this code creates entries whose name begins with kReviewEntryPrefix;
// the package reader never keeps package parts under such names.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/errors.h"
#include "parser/hwpx/mod.h"

namespace drel::core {

inline constexpr std::string_view kReviewEntryPrefix = "__drel_review_";
inline constexpr std::string_view kReviewOriginal = "__drel_review_original";
inline constexpr std::string_view kReviewReport = "__drel_review_report";
inline constexpr std::string_view kReviewBaseline = "__drel_review_baseline";
inline constexpr std::string_view kReviewResolved = "__drel_review_resolved";

inline constexpr std::string_view kReviewUnresolvableReason =
    "여러 문단 또는 지원하지 않는 개체의 변경 이력이 있어 원본 편집기에서 승인·거절해야 합니다.";
inline constexpr std::string_view kReviewChangedError =
    "미해결 변경 이력이 있는 문서가 수정되어 저장할 수 없습니다. 변경 이력을 먼저 승인·거절해 주세요.";

struct TrackChange {
    std::string id;
    std::string kind;  // "Insert", "Delete", "CharShape" (others are kept, unresolvable)
    std::string author;
    std::string date;
    std::string text;
    std::string author_id;
    std::optional<std::string> char_shape_id;
};

struct ReviewState {
    std::string reason;
    std::vector<TrackChange> changes;
    bool pending = false;
    bool can_resolve = false;
    bool preview_final = false;
};

struct TrackChangeLists {
    std::vector<TrackChange> changes;
    std::map<std::string, std::string> authors;  // author id → name
};

std::expected<TrackChangeLists, std::string> read_track_change_lists(std::string_view header_xml);
std::expected<ReviewState, std::string> read_review_changes(std::span<const uint8_t> package);
// The section part in its accepted form: inserted text kept, deleted text
// and the change markers dropped, charTcId attributes removed. Every byte
// outside what changes is copied from the input.
std::expected<std::string, std::string> rewrite_review_header_xml(std::string_view section_xml,
                                                                  std::string_view header_xml);
std::expected<std::string, std::string> rewrite_review_xml(std::string_view xml);
std::string review_state_json(const ReviewState& state);

std::expected<void, std::string> attach_review_entries(model::HwpDocument& doc, std::span<const uint8_t> package,
                                                       const ReviewState& state);
std::expected<std::array<uint8_t, 16>, std::string> review_fingerprint(const model::HwpDocument& doc);
std::expected<void, std::string> store_review_baseline(model::HwpDocument& doc);
// The bytes to write instead of a fresh serialization, none, or the refusal.
std::expected<std::optional<model::Bytes>, std::string> kept_review_package(const model::HwpDocument& doc);

bool is_review_entry_name(std::string_view name);

// The package reader's review seam, backed by the operations above.
class HwpxReview final : public hwpx::ReviewReader {
public:
    std::expected<void, std::string> read_changes(std::span<const uint8_t> package) override;
    bool resolve_sections() const override { return state_.pending && state_.can_resolve; }
    std::expected<std::string, std::string> rewrite_section(std::string_view section_xml,
                                                            std::string_view header_xml) override;
    std::expected<void, std::string> attach_entries(model::HwpDocument& document,
                                                    std::span<const uint8_t> package) override;
    const ReviewState& state() const { return state_; }

private:
    ReviewState state_;
};

// parse_hwpx with the review attached.
std::expected<model::HwpDocument, model::HwpxError> parse_hwpx_reviewed(std::span<const uint8_t> bytes);

}  // namespace drel::core
