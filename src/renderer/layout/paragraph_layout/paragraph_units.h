#pragma once
// The UTF-16 position space of a paragraph's stored text, in which every
// control takes an 8-unit slot between the characters. Paragraph layout
// places runs, inline objects, note marks, labels and field markers by their
// positions in this one space; character indices (of the composer and of the
// field ranges) are converted on the way in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace drel::model {
struct HwpParagraph;
}

namespace drel::layout {

class ParagraphUnits {
public:
    // The space of `paragraph`: its stored character offsets when they are
    // usable (one per character, increasing), else offsets rebuilt from the
    // text with an 8-unit slot per control. Null: the plain character index
    // space of a paragraph without source data.
    explicit ParagraphUnits(const model::HwpParagraph* paragraph);

    size_t char_count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // Position of character i (the end of the text for i at or past the count).
    uint64_t char_position(size_t i) const;
    // Position just after character i - 1: where a control that stands
    // before character i begins (0 for i = 0).
    uint64_t gap_before(size_t i) const;
    // Slot of control c; the end of the text when the paragraph has no such control.
    uint64_t control_position(size_t c) const;
    // The number of characters in [first, end) that begin before `pos`.
    size_t chars_before(uint64_t pos, size_t first, size_t end) const;
    // The number of TAB characters before character i.
    size_t tabs_before(size_t i) const;
    // Object controls (tables, drawing objects, pictures, equations) whose
    // following character lies before character i: the editing position of
    // character i is i plus this count.
    size_t objects_before(size_t i) const;

    // The stored line of each control: the last stored line segment whose
    // text starts at or before the control's slot (0 when none does).
    const std::vector<size_t>& control_lines() const { return control_lines_; }
    // Whether the stored layout set a row of the paragraph in pieces (beside objects).
    bool has_row_pieces() const { return row_pieces_; }

    const std::u32string& chars() const { return chars_; }

private:
    // Where character i ends (its start plus its UTF-16 length).
    uint64_t char_end(size_t i) const;

    std::u32string chars_;
    std::vector<uint64_t> starts_;  // one per character, then the end
    std::vector<uint64_t> controls_;
    std::vector<size_t> control_chars_;  // following character per control
    std::vector<size_t> object_chars_;   // following character of each object control, ascending
    std::vector<size_t> tab_chars_;      // the TAB characters, ascending
    std::vector<size_t> control_lines_;
    bool row_pieces_ = false;
};

// The spaces of the paragraphs a layout engine sets in pieces: a paragraph
// that runs over many pages or columns is laid out once per piece, and its
// space is built for the first piece and read by the others. Off until its
// owner, which knows when the paragraphs change, turns it on; the owner
// empties it whenever they do. A copy starts empty (its paragraphs are not
// the copy's).
class ParagraphUnitsStore {
public:
    ParagraphUnitsStore() = default;
    ParagraphUnitsStore(const ParagraphUnitsStore& other) : on_(other.on_) {}
    ParagraphUnitsStore& operator=(const ParagraphUnitsStore& other) {
        on_ = other.on_;
        kept_.clear();
        return *this;
    }
    ParagraphUnitsStore(ParagraphUnitsStore&&) noexcept = default;
    ParagraphUnitsStore& operator=(ParagraphUnitsStore&&) noexcept = default;

    // Keeps spaces from now on (on) or never again (off, dropping those kept).
    void keep(bool on);
    bool keeping() const { return on_; }
    // Drops every kept space.
    void clear() { kept_.clear(); }

    // The kept space of `paragraph`, or null.
    std::shared_ptr<const ParagraphUnits> find(const model::HwpParagraph* paragraph);
    // The space of `paragraph`: the kept one, else built now (and kept when
    // the store is on).
    std::shared_ptr<const ParagraphUnits> get(const model::HwpParagraph* paragraph);

    // The most spaces kept at once: keeping one more drops the one used
    // longest ago, so memory stays within a few paragraphs' worth.
    static constexpr size_t kKept = 8;

private:
    // The sizes a space is built from, compared on use: a paragraph changed
    // without the store being emptied is not read from a stale space.
    struct Shape {
        size_t text = 0, offsets = 0, controls = 0, ranges = 0, segments = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    static Shape shape_of(const model::HwpParagraph& paragraph);
    struct Kept {
        const model::HwpParagraph* paragraph = nullptr;
        Shape shape;
        std::shared_ptr<const ParagraphUnits> units;
    };
    bool on_ = false;
    std::vector<Kept> kept_;  // the one used last at the back
};

}  // namespace drel::layout
