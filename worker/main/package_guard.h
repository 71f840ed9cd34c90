#pragma once
// The guard on ZIP packages entering and leaving the worker: entry count,
// declared sizes, entry names that could escape a folder or repeat, entries
// that cannot be opened, and (for outputs) the product's private working
// state and conversation data.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace mirn::worker {

enum class GuardMode : uint8_t { Input, Output };

inline constexpr uint64_t kPackageEntryLimit = 50'000;
inline constexpr uint64_t kPackageSizeLimit = 268'435'456;
inline constexpr uint64_t kCustomXmlReadLimit = 2'097'151;

// Success, or the first failure in directory order: "INVALID_PACKAGE" (not
// an archive, or an entry that cannot be opened), "PACKAGE_PART_LIMIT",
// "INVALID_PACKAGE_PATH", "PACKAGE_SIZE_LIMIT", and in output mode
// "PRIVATE_METADATA" and "INVALID_CUSTOM_XML".
std::expected<void, std::string> guard_package(std::span<const uint8_t> package, GuardMode mode);

// A safe relative entry name: no NUL, no leading "/" or "\", no drive
// letter, and ".." never climbing above the start ("/" and "\" both
// separate; empty and "." components count for nothing).
bool is_safe_entry_path(std::string_view name);

}  // namespace mirn::worker
