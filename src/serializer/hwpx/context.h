#pragma once
// The state of one HWPX package write, lent to every part writer: the
// styles resolved for measuring text, the ids the header defines and the
// ids the writers reference, the package's BinData items and the counters
// the section writers share.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/document.h"
#include "serializer/error.h"

namespace drel::text {
struct ResolvedStyleSet;
}

namespace drel::serializer::hwpx {

// One BinData item of the package.
struct BinItem {
    std::string id;          // manifest id: "image3", "chart1"
    std::string href;        // path in the package, or the link path of a linked file
    std::string media_type;
    uint16_t bin_data_id = 0;
    bool embedded = false;   // its bytes are written into the package
    // The compound file of an OLE object, as the authoring program keeps
    // one: written with its length in front, listed as "application/ole"
    // and not embedded ("0") though the package holds it.
    bool ole_storage = false;
};

// One item of content.hpf's manifest (made from a BinItem or a kept chart
// auxiliary part).
struct ManifestItem {
    std::string id;
    std::string href;
    std::string media_type;
    bool embedded = false;
};

struct HwpxWriteContext {
    HwpxWriteContext();
    ~HwpxWriteContext();
    HwpxWriteContext(HwpxWriteContext&&) noexcept;
    HwpxWriteContext& operator=(HwpxWriteContext&&) noexcept;

    // The document's styles resolved at `dpi` (never null after
    // build_write_context).
    std::unique_ptr<text::ResolvedStyleSet> resolved_styles;
    double dpi = 96.0;

    // Every hp:p takes the current value as its id, then raises it; never
    // reset between sections.
    uint32_t next_paragraph_id = 0;
    // Width of the current section's text area (HWPUNIT), set by the section writer.
    int32_t text_width = 0;
    // The numbering the outline paragraphs of the section being written (its
    // body or a master page of it) draw their heads from.
    uint16_t outline_numbering_id = 0;
    // How that section shows its notes' marks, for the lines composed here
    // for cells that have none.
    const model::NoteShape* footnote_shape = nullptr;
    const model::NoteShape* endnote_shape = nullptr;
    // Raised while the paragraphs of a sub-list or table cell are written.
    uint32_t sub_list_depth = 0;
    // Raised while the members of a drawing group are written.
    uint32_t group_member_depth = 0;
    // Set only while a section's first paragraph is written.
    bool first_para_run_flag = false;
    bool first_para_column_flag = false;

    // Ids the header defines.
    std::unordered_set<uint32_t> defined_char_pr_ids;
    std::unordered_set<uint16_t> defined_para_pr_ids;
    std::unordered_set<uint16_t> defined_border_fill_ids;  // 0 ..= n (1-based, 0 accepted)
    std::unordered_set<uint16_t> defined_tab_pr_ids;
    std::unordered_set<uint16_t> defined_numbering_ids;  // 0 ..= n (1-based, 0 accepted)
    std::unordered_set<uint16_t> defined_style_ids;      // 0 always

    // Ids the section, paragraph, cell, control and shape writers reference
    // (each charPrIDRef, paraPrIDRef, ... value they write).
    std::unordered_set<uint32_t> used_char_pr_ids;
    std::unordered_set<uint16_t> used_para_pr_ids;
    std::unordered_set<uint16_t> used_border_fill_ids;
    std::unordered_set<uint16_t> used_tab_pr_ids;
    std::unordered_set<uint16_t> used_numbering_ids;
    std::unordered_set<uint16_t> used_style_ids;

    // BinData id -> item.
    std::unordered_map<uint16_t, BinItem> bin_items;
    // 1-based position of a non-chart BinDataContent in the document's list
    // -> its BinData id (pictures of HWP 5 files name their item by position).
    std::unordered_map<uint16_t, uint16_t> bin_aliases;

    // What the writers could not write, and where they stood: the section
    // and the top-level paragraph being written.
    LossReport losses;
    std::optional<size_t> current_section;
    std::optional<size_t> current_paragraph;

    // The tracked change a written paragraph left open (it takes in that
    // paragraph's end): the paragraphs written next, in document order, go
    // on with it or end it. Each part starts with none.
    struct OpenChange {
        uint32_t change_id = 0;
        bool deletion = false;
    };
    std::optional<OpenChange> open_track_change;
    // Tables whose property word holds bits past those hp:tbl writes (page
    // break, repeated header, no adjusting): one loss for them all.
    size_t tables_with_unwritten_bits = 0;

    // Recording helpers: the id as given is written and recorded.
    uint32_t use_char_pr(uint32_t id) { used_char_pr_ids.insert(id); return id; }
    uint16_t use_para_pr(uint16_t id) { used_para_pr_ids.insert(id); return id; }
    uint16_t use_border_fill(uint16_t id) { used_border_fill_ids.insert(id); return id; }
    uint16_t use_tab_pr(uint16_t id) { used_tab_pr_ids.insert(id); return id; }
    uint16_t use_numbering(uint16_t id) { used_numbering_ids.insert(id); return id; }
    uint16_t use_style(uint16_t id) { used_style_ids.insert(id); return id; }

    // Checked references: an id the header does not define becomes 0; the
    // written value is recorded and returned.
    uint32_t ref_char_pr(uint32_t id);
    uint16_t ref_para_pr(uint16_t id);
    uint16_t ref_border_fill(uint16_t id);
    uint16_t ref_tab_pr(uint16_t id);
    uint16_t ref_numbering(uint16_t id);
    uint16_t ref_style(uint16_t id);
};

// The context of one write of `doc` (styles resolved at 96 dpi). Never fails.
HwpxWriteContext build_write_context(const model::HwpDocument& doc);

// Copies of all items, ascending BinData id.
std::vector<BinItem> sorted_bin_items(const HwpxWriteContext& ctx);

// Media type of a BinData extension (ASCII case ignored):
// png, jpg/jpeg, gif, bmp, tif/tiff, svg; else application/octet-stream.
std::string media_type_for_extension(std::string_view extension);

// Makes the item an OLE object's compound file (see BinItem::ole_storage).
void mark_ole_storage(BinItem& item);

// The extension as it may stand in an entry name: only ASCII letters,
// digits and "_" are kept ("../x" gives "x", "/" gives "").
std::string clean_entry_extension(std::string_view extension);

// Fails (XmlWrite "미등록 ID 참조 발견: charPrIDRef: [3, 7]; styleIDRef: [9]")
// when a writer referenced an id the header does not define.
std::expected<void, SerializeError> check_id_references(const HwpxWriteContext& ctx);

// The manifest id ("image3") of a BinData id: a 1-based position alias is
// resolved first, then the item is looked up.
std::optional<std::string> lookup_bin_item_id(const HwpxWriteContext& ctx, uint16_t bin_data_id);
// The href of a chart item ("Chart/chart1.xml"); nothing for other items.
std::optional<std::string> lookup_chart_href(const HwpxWriteContext& ctx, uint16_t bin_data_id);

// The index of character `char_index` counted with the paragraph's inline
// objects (tables, shapes, pictures, equations) standing before it.
uint32_t count_controls_before_char(const model::HwpParagraph& paragraph, uint32_t char_index);

// content.hpf: the OPF package document listing every part.
struct MasterPageItem {
    std::string id;    // "masterpage0"
    std::string href;  // "Contents/masterpage0.xml"
};
std::expected<std::string, SerializeError> write_content_hpf(const std::vector<std::string>& section_names,
                                                             const std::vector<MasterPageItem>& master_pages,
                                                             const std::vector<ManifestItem>& items,
                                                             const model::Bytes* kept_content_hpf);

}  // namespace drel::serializer::hwpx
