#pragma once
// Compound-file (OLE2 structured storage) writer.
//
// Writes version 3 files (512-byte sectors) or version 4 files (4096-byte
// sectors, the header padded to a whole sector): streams of 4096 bytes and more
// in regular sectors, smaller ones in the mini stream, FAT and mini FAT, a
// DIFAT chain when more than 109 FAT sectors are needed, and a directory
// whose sibling trees are balanced binary trees with every node black.
// Storages on the way to a stream are created as needed.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace drel::platform {

enum class CfbVersion { V3, V4 };

class CfbWriter {
public:
    explicit CfbWriter(CfbVersion version = CfbVersion::V3) : version_(version) {}

    // Adds a stream at a path such as "/BodyText/Section0". A later stream at
    // the same path replaces the earlier one. Fails for an empty name, a name
    // over 31 UTF-16 units, a path through an existing stream, or a stream of
    // 4 GiB or more.
    std::expected<void, std::string> add_stream(std::string_view path, std::vector<uint8_t> data);
    // Adds an (empty) storage; storages holding streams need not be added.
    std::expected<void, std::string> add_storage(std::string_view path);

    // The whole file.
    std::vector<uint8_t> finish() const;

private:
    struct Node {
        std::string name;
        bool is_stream = false;
        std::vector<uint8_t> data;
        std::vector<size_t> children;  // indices into nodes_
    };
    std::expected<size_t, std::string> make_path(std::string_view path, bool last_is_stream);

    CfbVersion version_ = CfbVersion::V3;
    std::vector<Node> nodes_ = {Node{"Root Entry", false, {}, {}}};
};

}  // namespace drel::platform
