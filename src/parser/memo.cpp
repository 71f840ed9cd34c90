/*
 * Finds the memo bodies stored in a section's records and copies them into the memo fields that
 * refer to them by id. parse_memo_list turns the records into memos, expand_memo_references
 * indexes these by id with a size estimate and a depth, and an Expander walks the section to
 * insert the copies. Memos may refer to other memos, so the walk also goes into each copy, held
 * back by nesting limits, a check for cycles and one memory budget for the section.
 */
#include "parser/memo.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "base/byte_cursor.h"
#include "base/numeric.h"
#include "parser/body_records.h"
#include "parser/body_text.h"

namespace drel::parser {

using base::ByteCursor;
using namespace body;

namespace {

// What the expander needs to know of a memo before copying it. The paragraphs are borrowed from
// the list in expand_memo_references, which has to outlive the walk and stay unchanged.
struct MemoEntry {
    const std::vector<model::HwpParagraph>* paragraphs = nullptr;
    uint64_t estimate = 0;
    int depth = 0;  // paragraph levels the memo's content spans
};

// Walks every paragraph list held by a paragraph's controls, the way the
// document's deep walk does, with the paragraph level of each list.
template <typename F>
void for_each_list(model::HwpParagraph& p, F&& f);

// Passes f the lists directly attached to a shape and goes down into group members itself. Lists
// nested inside those paragraphs are left to f, which is how list_depth and walk recurse.
template <typename F>
void for_each_shape_list(model::ShapeObject& s, F&& f) {
    if (auto* g = s.get_if<model::GroupShape>()) {
        for (auto& child : g->children) for_each_shape_list(child, f);
        if (g->caption) f(g->caption->paragraphs);
        // Groups and pictures are finished at this point, whereas charts and OLE objects go on to
        // the drawing() test and may have a text box or caption there too.
        return;
    }
    if (auto* pic = s.get_if<model::Picture>()) {
        if (pic->caption) f(pic->caption->paragraphs);
        return;
    }
    if (auto* ch = s.get_if<model::ChartShape>())
        if (ch->paragraphs) f(*ch->paragraphs);
    if (auto* ole = s.get_if<model::OleShape>())
        if (ole->paragraphs) f(*ole->paragraphs);
    if (auto* d = s.drawing()) {
        if (d->text_box) f(d->text_box->paragraphs);
        if (d->caption) f(d->caption->paragraphs);
    }
}

template <typename F>
void for_each_list(model::HwpParagraph& p, F&& f) {
    using K = model::ControlKind;
    for (auto& c : p.controls) {
        switch (c.kind()) {
            case K::SectionDef:
                for (auto& m : c.section_def()->master_pages) f(m.paragraphs);
                break;
            case K::Table: {
                auto* t = c.table();
                for (auto& cell : t->cells) f(cell.paragraphs);
                if (t->caption) f(t->caption->paragraphs);
                break;
            }
            case K::Shape: for_each_shape_list(*c.shape(), f); break;
            case K::Picture:
                if (c.picture()->caption) f(c.picture()->caption->paragraphs);
                break;
            case K::Header:
            case K::Footer: f(c.header_footer()->paragraphs); break;
            case K::Footnote:
            case K::Endnote: f(c.note()->paragraphs); break;
            case K::HiddenComment: f(c.hidden_comment()->paragraphs); break;
            case K::Equation:
                if (c.equation()->caption) f(c.equation()->caption->paragraphs);
                break;
            case K::Field: f(c.field()->memo_paragraphs); break;
            default: break;
        }
    }
}

// The number of paragraph levels a list spans (1 for flat paragraphs, 0 for
// none). Lists read from a file are at most 64 levels deep.
int list_depth(std::vector<model::HwpParagraph>& list) {
    int deepest = 0;
    for (auto& p : list) {
        int inner = 0;
        // Takes the deepest list below this paragraph. A paragraph with a table whose cells hold
        // flat text gives 1 + 1 = 2.
        for_each_list(p, [&](std::vector<model::HwpParagraph>& sub) { inner = std::max(inner, list_depth(sub)); });
        deepest = std::max(deepest, 1 + inner);
    }
    return deepest;
}

// Accepts a field marked as a memo, or an unknown one whose command begins with "MEMO/". The bare
// five characters are enough.
bool is_memo_field(const model::Field& f) {
    if (f.field_type == model::FieldType::Memo) return true;
    return f.field_type == model::FieldType::Unknown && f.command.size() > 4 &&
           std::string_view(f.command).substr(0, 5) == "MEMO/";
}

// Fills memo fields while walking the paragraph tree. The budget and the exceeded flag last for
// the object's lifetime, so all lists walked with one Expander share them.
class Expander {
public:
    explicit Expander(std::unordered_map<uint32_t, MemoEntry> memos) : memos_(std::move(memos)) {}

    // Paragraphs of `list` stand at paragraph level `level` (1 at the top).
    void walk(std::vector<model::HwpParagraph>& list, int level) {
        for (auto& p : list) {
            if (exceeded_) return;
            // Nested lists come first and p's own memo fields second. visit walks the copies it
            // inserts, so with the order reversed they would be walked twice, the second time
            // without their id on the active stack.
            for_each_list(p, [&](std::vector<model::HwpParagraph>& sub) { walk(sub, level + 1); });
            visit(p, level);
        }
    }

    bool exceeded() const { return exceeded_; }

private:
    void visit(model::HwpParagraph& p, int level) {
        if (exceeded_) return;
        for (auto& c : p.controls) {
            auto* f = c.field();
            // A field that already holds paragraphs is left alone, so existing content is neither
            // replaced nor charged to the budget.
            if (!f || !is_memo_field(*f) || !f->memo_paragraphs.empty()) continue;
            const uint32_t k = model::memo_index(*f);
            auto it = memos_.find(k);
            if (it == memos_.end()) continue;
            if (active_.size() >= kMaxMemoNesting) continue;
            // An id on the stack is being expanded right now, so copying it again would never end.
            // If memo 1 refers to 2 and 2 back to 1, the inner reference to 1 stays empty.
            if (std::find(active_.begin(), active_.end(), k) != active_.end()) continue;
            // The copy goes one level below this paragraph; the whole tree
            // stays within the reader's paragraph nesting limit, so no later
            // walk over it can run out of stack.
            if (level + it->second.depth > kMaxParagraphNesting) continue;
            // Checked before the copy is made and before subtracting, so the unsigned budget
            // cannot wrap. Unlike the skips above, this ends the whole expansion.
            if (budget_ < it->second.estimate) {
                exceeded_ = true;
                return;
            }
            budget_ -= it->second.estimate;
            // The id stays on the stack just while its copy is walked. The same memo may thus be
            // used again by a sibling field, and each use is charged anew.
            active_.push_back(k);
            f->memo_index = k;
            f->memo_paragraphs = *it->second.paragraphs;
            walk(f->memo_paragraphs, level + 1);
            active_.pop_back();
            if (exceeded_) return;
        }
    }

    std::unordered_map<uint32_t, MemoEntry> memos_;
    std::vector<uint32_t> active_;
    uint64_t budget_ = kMemoExpansionBudget;
    bool exceeded_ = false;
};

// Estimates the cost of one copy from the raw records: four times the data size plus 512 per
// record, so 100 bytes count as 912. Sums stop at the largest value instead of wrapping to a small
// one that would pass the budget check.
uint64_t memo_estimate(std::span<const HwpRecord> records, size_t first, size_t end) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t total = 0;
    for (size_t i = first; i < end && i < records.size(); ++i) {
        const uint64_t len = records[i].data.size();
        // From 2^62 bytes on, len * 4 would overflow 64 bits, so the cost is set to the maximum
        // directly.
        const uint64_t cost = len >= (uint64_t{1} << 62) ? kMax : base::saturating_add<uint64_t>(len * 4, 512);
        total = base::saturating_add(total, cost);
    }
    return total;
}

}  // namespace

// Looks for a MEMO_LIST record directly followed by a LIST_HEADER, both at level 1, then for the
// announced number of paragraphs. A candidate that fails a test is skipped without an error and
// the scan goes on with the next record.
std::vector<Memo> parse_memo_list(std::span<const HwpRecord> records) {
    std::vector<Memo> out;
    for (size_t n = 0; n + 1 < records.size(); ++n) {
        const auto& list = records[n];
        const auto& header = records[n + 1];
        // More than 3 bytes are required because the memo id is read from the first four.
        if (list.tag_id != tags::MEMO_LIST || list.level != 1 || list.data.size() <= 3) continue;
        if (header.tag_id != tags::LIST_HEADER || header.level != 1 || header.data.size() <= 15) continue;
        const uint64_t announced = ByteCursor::peek<uint32_t>(header.data, 0);
        size_t b = n + 2;
        // b is at most records.size(), as the loop condition guarantees n + 1 is a valid index, so
        // the subtraction cannot wrap. A paragraph takes at least one record, which rules out a
        // count larger than the records left.
        if (records.size() - b < announced) continue;
        std::vector<model::HwpParagraph> paragraphs;
        while (paragraphs.size() < announced && b < records.size() && records[b].tag_id == tags::PARA_HEADER &&
               records[b].level == 1) {
            // A paragraph is its header plus the records belonging to it; end is where the next
            // candidate header is expected.
            const size_t end = range_end(records, b);
            auto p = parse_paragraph(records.subspan(b, end - b));
            if (!p) break;
            paragraphs.push_back(std::move(*p));
            b = end;
        }
        // A memo is accepted whole or not at all: a parse failure or a missing header leaves fewer
        // paragraphs than announced.
        if (paragraphs.size() != announced) continue;
        Memo m;
        m.paragraphs = std::move(paragraphs);
        m.first_record = n;
        // One past the last record used, so the estimate covers the half-open range from
        // first_record to here.
        m.end_record = b;
        m.memo_id = ByteCursor::peek<uint32_t>(list.data, 0);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Memo> parse_memo_list(std::span<const model::RawRecord> records) {
    const auto converted = to_hwp_records(records);
    return parse_memo_list(std::span<const HwpRecord>(converted));
}

// Expands the body paragraphs and then the master pages, both starting at level 1. When the budget
// runs out an error is returned, and copies inserted before that remain in the section.
std::expected<void, model::BodyTextError> expand_memo_references(model::Section& section,
                                                                std::span<const HwpRecord> records) {
    std::vector<Memo> memos = parse_memo_list(records);
    std::unordered_map<uint32_t, MemoEntry> map;
    for (auto& m : memos) {
        // If two memos share an id, the first one is used.
        if (map.contains(m.memo_id)) continue;
        MemoEntry e;
        e.paragraphs = &m.paragraphs;
        e.estimate = memo_estimate(records, m.first_record, m.end_record);
        // Measured on the memo as parsed. The expander fills the copies and not these originals,
        // so the depth stays true throughout the walk.
        e.depth = list_depth(m.paragraphs);
        map.emplace(m.memo_id, e);
    }
    if (map.empty()) return {};

    Expander expander(std::move(map));
    expander.walk(section.paragraphs, 1);
    for (auto& page : section.section_def.master_pages) expander.walk(page.paragraphs, 1);
    if (expander.exceeded())
        return std::unexpected(model::BodyTextError{
            model::BodyTextError::ParseError{"메모 참조 확장이 문서 열기 메모리 한도를 초과했습니다"}});
    return {};
}

}  // namespace drel::parser
