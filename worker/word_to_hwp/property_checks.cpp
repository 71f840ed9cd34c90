/*
 * Keeps mappers from silently losing properties. The typed checks serialize their record and pass
 * it, with the form of a default-constructed record of the same type, to one shared walk that
 * stops at the first property that would be lost. The cell and row checks hold their own lists of
 * carried keys, while the paragraph, table and shape checks take theirs from the caller. The
 * outline test stands apart and reads the line's fields directly.
 */
#include "worker/word_to_hwp/property_checks.h"

#include <algorithm>
#include <array>

#include "word/doc/serialize.h"

namespace mirn::word_to_hwp {

namespace {

// Keys must match exactly, including case.
bool carried_key(KeyList carried, std::string_view key) { return std::ranges::find(carried, key) != carried.end(); }

// The form is built once for each Record type and then reused, so a type must always come with the
// same serializer: a second one would be ignored.
template <class Record>
const doc::Json& default_form(doc::Json (*serialize)(const Record&)) {
    static const doc::Json form = serialize(Record{});
    return form;
}

}  // namespace

// Descends by hand so that the type test also reaches nested values: 1 and 1.0 differ inside an
// array or object as they do alone.
bool json_values_equal(const doc::Json& a, const doc::Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Both iterators advance together, which works because keys are sorted in both objects.
        // The equal sizes checked above keep the second from passing its end.
        auto i = a.begin();
        auto k = b.begin();
        for (; i != a.end(); ++i, ++k)
            if (i.key() != k.key() || !json_values_equal(*i, *k)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t n = 0; n < a.size(); ++n)
            if (!json_values_equal(a[n], b[n])) return false;
        return true;
    }
    return a == b;
}

// Returns success when nothing would be lost; otherwise only the first offending key is reported.
Status check_json_props_mapped(worker::ExportReport& report, const doc::Json& record, const doc::Json& defaults,
                               KeyList carried, std::string_view source_id) {
    if (!record.is_object()) return {};
    // The tree keeps object members in ascending byte order of their keys.
    for (const auto& [key, value] : record.items()) {
        // A carried key passes with any value; judging that value is the mapper's task.
        if (carried_key(carried, key)) continue;
        if (value.is_null()) continue;
        if (value.is_boolean() && !value.get<bool>()) continue;
        if (defaults.is_object()) {
            // A key the defaults lack falls through to the refusal, even when its value is 0 or an
            // empty text.
            const auto found = defaults.find(key);
            if (found != defaults.end() && json_values_equal(*found, value)) continue;
        }
        std::string reason = "UNMAPPED_PROPERTY_";
        reason += key;
        return fail(record_mapping_gap(report, source_id, "property", reason));
    }
    return {};
}

Status check_para_props_mapped(worker::ExportReport& report, const doc::ParaProps& props, KeyList carried,
                               std::string_view source_id) {
    return check_json_props_mapped(report, doc::serialize_para_props(props), default_form(&doc::serialize_para_props),
                                   carried, source_id);
}

Status check_cell_props_mapped(worker::ExportReport& report, const doc::CellProps& props,
                               std::string_view source_id) {
    // These are the serializer's key names. A key renamed there but not here would be refused as
    // unmapped.
    static constexpr std::array<std::string_view, 10> kCarried = {
        "span", "width", "vmerge", "valign", "shading", "borders", "margins", "marginsMask", "textDirection",
        "textDirectionSet"};
    return check_json_props_mapped(report, doc::serialize_cell_props(props), default_form(&doc::serialize_cell_props),
                                   kCarried, source_id);
}

Status check_row_props_mapped(worker::ExportReport& report, const doc::RowProps& props, std::string_view source_id) {
    static constexpr std::array<std::string_view, 4> kCarried = {"height", "heightRule", "header", "cantSplit"};
    return check_json_props_mapped(report, doc::serialize_row_props(props), default_form(&doc::serialize_row_props),
                                   kCarried, source_id);
}

Status check_table_props_mapped(worker::ExportReport& report, const doc::TableProps& props, KeyList carried,
                                std::string_view source_id) {
    return check_json_props_mapped(report, doc::serialize_table_props(props),
                                   default_form(&doc::serialize_table_props), carried, source_id);
}

Status check_shape_extra_mapped(worker::ExportReport& report, const doc::ShapeExtra& extra, KeyList carried,
                                std::string_view source_id) {
    return check_json_props_mapped(report, doc::serialize_shape_extra(extra),
                                   default_form(&doc::serialize_shape_extra), carried, source_id);
}

// An absent part counts as its plain value, but a join is refused whatever it is. Width and color
// are not judged here, so the caller has to carry them.
bool is_plain_outline(const doc::ShapeLine& line) {
    return (!line.compound || *line.compound == doc::LineCompound::Single) && !line.join &&
           (!line.cap || *line.cap == doc::LineCap::Flat) && (!line.dash || *line.dash == doc::PresetDash::Solid);
}

}  // namespace mirn::word_to_hwp
