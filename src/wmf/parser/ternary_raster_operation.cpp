#include "wmf/parser/ternary_raster_operation.h"

#include <array>
#include <utility>

#include <fmt/format.h>

namespace drel::wmf {
namespace {

constexpr std::array<std::pair<uint32_t, const char*>, 15> kNamed{{
    {rop::BLACKNESS, "BLACKNESS"},   {rop::NOTSRCERASE, "NOTSRCERASE"}, {rop::NOTSRCCOPY, "NOTSRCCOPY"},
    {rop::SRCERASE, "SRCERASE"},     {rop::DSTINVERT, "DSTINVERT"},     {rop::PATINVERT, "PATINVERT"},
    {rop::SRCINVERT, "SRCINVERT"},   {rop::SRCAND, "SRCAND"},           {rop::MERGEPAINT, "MERGEPAINT"},
    {rop::MERGECOPY, "MERGECOPY"},   {rop::SRCCOPY, "SRCCOPY"},         {rop::SRCPAINT, "SRCPAINT"},
    {rop::PATCOPY, "PATCOPY"},       {rop::PATPAINT, "PATPAINT"},       {rop::WHITENESS, "WHITENESS"},
}};

const std::pair<uint32_t, const char*>* named_of_index(uint8_t index) {
    for (const auto& n : kNamed)
        if (static_cast<uint8_t>(n.first >> 16) == index) return &n;
    return nullptr;
}

}  // namespace

WmfResult<Read<TernaryRasterOperation>> read_ternary_raster_operation(WmfCursor& c) {
    auto v = read_u32(c);
    if (!v) return std::unexpected(std::move(v).error());
    const uint32_t value = v->value;
    const auto* named = named_of_index(static_cast<uint8_t>(value >> 16));
    const bool ok = named ? named->first == value : (value >> 24) == 0;
    if (!ok) return std::unexpected(unexpected_value("TernaryRasterOperation", value, 8));
    return Read<TernaryRasterOperation>{{value}, 4};
}

// Bit i of the index is the result for P = bit i of 0xF0, S = bit i of 0xCC
// and D = bit i of 0xAA. The result depends on S when flipping S (bit
// positions two apart) changes it somewhere; on P likewise (four apart).
bool uses_source(TernaryRasterOperation op) {
    const unsigned t = op.index();
    return (((t >> 2) ^ t) & 0x33) != 0;
}

bool uses_pattern(TernaryRasterOperation op) {
    const unsigned t = op.index();
    return (((t >> 4) ^ t) & 0x0F) != 0;
}

std::string rop_name(TernaryRasterOperation op) {
    for (const auto& n : kNamed)
        if (n.first == op.value) return n.second;
    return fmt::format("ROP{:02X}", op.index());
}

}  // namespace drel::wmf
