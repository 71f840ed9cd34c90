/*
 * Maps between lock elements in the XML and the model's set of flags through one table that serves
 * both reading and writing. Each row ties an attribute to a flag and to the element kinds that
 * carry it, so a flag foreign to a kind is neither read nor written. The writers share one step
 * that collects the attributes, and its empty result decides that no lock element appears.
 */
#include "docx/drawing/locks.h"

#include "docx/drawing/transform.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

using doc::DrawingLocks;

// Which kinds carry a flag: one bit per LockKind.
constexpr uint8_t kPic = 1, kSp = 2, kCxn = 4, kFrame = 8;

struct LockRow {
    std::string_view attr;
    bool DrawingLocks::* field;
    uint8_t kinds;
};

// The order of the rows is the order in which attributes are written.
constexpr LockRow kLockRows[] = {
    {"noAdjustHandles", &DrawingLocks::no_adjust_handles, kPic | kSp | kCxn},
    {"noChangeArrowheads", &DrawingLocks::no_change_arrowheads, kPic | kSp | kCxn},
    {"noChangeAspect", &DrawingLocks::no_change_aspect, kPic | kSp | kCxn | kFrame},
    {"noChangeShapeType", &DrawingLocks::no_change_shape_type, kPic | kSp | kCxn},
    {"noCrop", &DrawingLocks::no_crop, kPic},
    {"noDrilldown", &DrawingLocks::no_drilldown, kFrame},
    {"noEditPoints", &DrawingLocks::no_edit_points, kPic | kSp | kCxn},
    {"noGrp", &DrawingLocks::no_grouping, kPic | kSp | kCxn | kFrame},
    {"noMove", &DrawingLocks::no_move, kPic | kSp | kCxn | kFrame},
    {"noResize", &DrawingLocks::no_resize, kPic | kSp | kCxn | kFrame},
    {"noRot", &DrawingLocks::no_rotation, kPic | kSp | kCxn},
    {"noSelect", &DrawingLocks::no_selection, kPic | kSp | kCxn | kFrame},
    {"noTextEdit", &DrawingLocks::no_text_edit, kSp},
};

// Shifts by the enumerator's position, so Picture gives 1 and GraphicFrame 8. The order of
// LockKind must therefore match the bit constants above.
constexpr uint8_t kind_bit(LockKind kind) { return static_cast<uint8_t>(1u << static_cast<unsigned>(kind)); }

}  // namespace

std::string_view lock_element_name(LockKind kind) {
    switch (kind) {
        case LockKind::Picture: return "a:picLocks";
        case LockKind::Shape: return "a:spLocks";
        case LockKind::Connector: return "a:cxnSpLocks";
        case LockKind::GraphicFrame: return "a:graphicFrameLocks";
    }
    // Reached only for a value outside the enumerators; without it the function would end without
    // a result.
    return "a:spLocks";
}

std::optional<DrawingLocks> read_drawing_locks(const XmlElement* parent, LockKind kind) {
    if (!parent) return std::nullopt;
    const XmlElement* e = xml_find_child(*parent, lock_element_name(kind));
    if (!e) return std::nullopt;
    DrawingLocks locks;
    // Only a value that reads as true sets a flag. A noCrop on a shape is ignored, because its row
    // lists pictures alone.
    for (const LockRow& row : kLockRows)
        if (row.kinds & kind_bit(kind)) locks.*row.field = read_xml_bool(xml_attr(*e, row.attr)) == true;
    return locks;
}

std::optional<DrawingLocks> read_picture_locks(const XmlElement* cnv_pic_pr) {
    auto locks = read_drawing_locks(cnv_pic_pr, LockKind::Picture);
    // None is already taken by the common default, so a missing element is told apart by a set
    // without flags.
    if (!locks) return DrawingLocks{};
    DrawingLocks common;
    common.no_change_arrowheads = true;
    common.no_change_aspect = true;
    // The whole set is compared, so one more flag, such as noCrop, or one fewer returns the set
    // itself. Passed on as a null pointer, none makes the writers below emit no locks; they do not
    // restore the common pair.
    if (*locks == common) return std::nullopt;
    return locks;
}

// Flags that are false are left out, not written as "0", so a set without flags gives the same
// empty list as a null pointer.
std::vector<XmlAttribute> drawing_locks_attrs(const DrawingLocks* locks, LockKind kind) {
    std::vector<XmlAttribute> out;
    if (!locks) return out;
    for (const LockRow& row : kLockRows)
        if ((row.kinds & kind_bit(kind)) && locks->*row.field) out.push_back({std::string(row.attr), "1"});
    return out;
}

void write_drawing_locks(std::string& out, const DrawingLocks* locks, LockKind kind) {
    const auto attrs = drawing_locks_attrs(locks, kind);
    if (!attrs.empty()) write_xml_empty_element(out, lock_element_name(kind), attrs);
}

void write_cnv_pr_with_locks(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs,
                             const DrawingLocks* locks, LockKind kind) {
    const auto lock_attrs = drawing_locks_attrs(locks, kind);
    // The parent element is written even without locks, since its own attributes must be kept.
    if (lock_attrs.empty()) {
        write_xml_empty_element(out, name, attrs);
        return;
    }
    write_xml_start_tag(out, name, attrs);
    write_xml_empty_element(out, lock_element_name(kind), lock_attrs);
    write_xml_end_tag(out, name);
}

}  // namespace tressel::docx
