// The export driver: the layout assembled page by page into a document,
// saved as HWPX, reopened and checked before any byte leaves.

#include "smart_export/document.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "document_core/document_loading.h"
#include "document_core/review.h"
#include "document_core/section_composition.h"
#include "serializer/hwpx/package.h"
#include "smart_export/builders.h"
#include "smart_export/input.h"
#include "smart_export/lines.h"

namespace drel::smart_export {

namespace {

// The limit applies to one font's decoded bytes, not to its base64 text, which is about a third
// longer.
constexpr size_t kMaxFontBytes = 20 * 1024 * 1024;
constexpr size_t kMaxPreviewBytes = 20 * 1024 * 1024;
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Stores each font in two lists under one id, the bytes in bin_data_contents and the describing
// entry in bin_data_list, then records the id by key in font_ids. An absent "fonts" member fails,
// while an empty object passes and embeds nothing.
Status embed_fonts(SmartExportContext& context, const Json& input) {
    const Json* fonts = member(input, "fonts");
    if (!fonts || !fonts->is_object()) return fail("FONT_UNAVAILABLE");
    if (fonts->size() > kMaxFonts) return fail("Font limit");
    // The value keeps its keys in byte order.
    for (const auto& [key, entry] : fonts->items()) {
        // A missing "bytes" member is read as empty text, so it ends in "Invalid font" here or at
        // the size test below.
        auto bytes = base::base64_decode(text_member(entry, "bytes").value_or(""));
        if (!bytes) return fail("Invalid font");
        const auto& b = *bytes;
        // The length test comes first so that the four index reads stay inside the data.
        const bool signature = b.size() >= 4 && ((b[0] == 'O' && b[1] == 'T' && b[2] == 'T' && b[3] == 'O') ||
                                                 (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0));
        if (b.size() < 12 || b.size() > kMaxFontBytes || !signature) return fail("Invalid font");
        const auto extension = text_member(entry, "extension");
        // An absent extension compares unequal to both strings and fails here, which is what makes
        // the dereferences below valid.
        if (extension != "ttf" && extension != "otf") return fail("Invalid font");
        auto& contents = context.document.bin_data_contents;
        // Ids count from 1 and are taken before the append: with two contents already stored, the
        // next font gets 3. The bytes are moved out on the following line, so b must not be read
        // after that.
        const auto id = static_cast<uint16_t>(contents.size() + 1);
        contents.push_back(model::BinDataContent::in_memory(id, std::move(*bytes), std::string(*extension)));
        model::BinDataEntry e;
        e.attr = 0x0101;
        e.id = id;
        e.data_type = model::BinDataType::Embedding;
        e.compression = 0;
        e.status = 1;
        e.extension = std::string(*extension);
        context.document.doc_info.bin_data_list.push_back(std::move(e));
        context.font_ids[key] = id;
    }
    return {};
}

// The index is not checked here; page_section calls this only after it has confirmed four
// elements. Both ends of the range pass, so 0 and 80 are accepted.
Result<double> margin_of(const Json& margins, size_t i) {
    const Json& v = margins[i];
    if (!v.is_number()) return fail("Invalid margins");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d > 80) return fail("Invalid margins");
    return d;
}

// Keeps the millimetre values next to the converted section, because build_page computes the block
// flow's pixel area from them.
struct PagePaper {
    model::SectionDef def;
    double width_mm = 0;
    double margins[4] = {};  // top, right, bottom, left
};

Result<PagePaper> page_section(const Json& page, const model::SectionDef& tmpl) {
    // A missing "paper" becomes a null value, so the lookups below never go through a null
    // pointer.
    const Json paper = member(page, "paper") ? *member(page, "paper") : Json();
    const auto width = require_number(paper, "widthMm");
    if (!width) return std::unexpected(width.error());
    const auto height = require_number(paper, "heightMm");
    if (!height) return std::unexpected(height.error());
    if (*width < 100 || *width > 420 || *height < 100 || *height > 594) return fail("Invalid paper");
    const auto margins = require_array(paper, "marginsMm");
    if (!margins) return std::unexpected(margins.error());
    if ((*margins)->size() != 4) return fail("Invalid margins");
    double m[4];
    // Margins that pass one by one can still leave no room together: on a paper 100 mm wide, 50
    // left and 50 right add up to 100, and the width must be strictly greater than the sum.
    for (size_t i = 0; i < 4; ++i) {
        auto v = margin_of(**margins, i);
        if (!v) return std::unexpected(v.error());
        m[i] = *v;
    }
    // top, right, bottom, left
    if (!(*width > m[1] + m[3]) || !(*height > m[0] + m[2])) return fail("Invalid margins");

    PagePaper out;
    out.width_mm = *width;
    std::copy(std::begin(m), std::end(m), std::begin(out.margins));
    model::SectionDef& def = out.def;
    def = tmpl;
    // The copy brings along the template's tail bytes, child records and master pages; they are
    // dropped so that a page takes over only the definition's remaining fields.
    def.raw_tail.clear();
    def.child_records.clear();
    def.master_pages.clear();
    auto& pd = def.page_def;
    pd.width = mm_to_hwpunit(*width);
    pd.height = mm_to_hwpunit(*height);
    pd.margin_top = mm_to_hwpunit(m[0]);
    pd.margin_right = mm_to_hwpunit(m[1]);
    pd.margin_bottom = mm_to_hwpunit(m[2]);
    pd.margin_left = mm_to_hwpunit(m[3]);
    // These start at zero for each page. In positioned mode the same definition goes on to
    // build_positioned_page, which may still set the header and footer margins.
    pd.margin_header = pd.margin_footer = pd.margin_gutter = 0;
    pd.attr = 0;
    // Width and height are stored as given, so a paper of 297 by 210 mm is already wide and the
    // flag stays false.
    pd.landscape = false;
    pd.binding = model::BindingType{};
    return out;
}

// Appends one section per call, so section order follows page order. The append is the last step,
// and a page that fails adds no section.
Status build_page(SmartExportContext& context, const Json& page, const model::SectionDef& tmpl) {
    const auto blocked = require_array(page, "blocked");
    if (!blocked) return std::unexpected(blocked.error());
    // "blocked" must be present as an array and be empty; one entry is enough to refuse the page
    // before its paper is read.
    if (!(*blocked)->empty()) return fail("Unsupported layout");
    auto paper = page_section(page, tmpl);
    if (!paper) return std::unexpected(paper.error());
    // Points into paper, so changes made by the positioned builder are part of what is moved into
    // the section at the end.
    model::SectionDef* def = &paper->def;

    std::vector<model::HwpParagraph> paragraphs;
    if (context.positioned) {
        auto built = build_positioned_page(context, page, *def);
        if (!built) return std::unexpected(built.error());
        paragraphs = std::move(*built);
    } else {
        const auto blocks = require_array(page, "blocks");
        if (!blocks) return std::unexpected(blocks.error());
        const double* m = paper->margins;
        // Converts millimetres to CSS pixels, 96 to 25.4 mm. A 210 mm paper with side margins of
        // 20 gives an x of about 75.6 and a width of 170 mm, about 642.5 pixels.
        auto built = build_block_flow(context, **blocks, m[3] * 96.0 / 25.4, m[0] * 96.0 / 25.4,
                                      (paper->width_mm - m[1] - m[3]) * 96.0 / 25.4, 0);
        if (!built) return std::unexpected(built.error());
        paragraphs = std::move(*built);
    }
    // The decorations below attach to the first paragraph, so a page without content still needs
    // one.
    if (paragraphs.empty()) paragraphs.push_back(model::new_empty_paragraph());

    // Holds pointers only: the page and background_copy must outlive the loop below. The
    // background goes in first and so gets the lowest z-order.
    std::vector<const Json*> decorations;
    Json background_copy;
    if (const Json* background = member(page, "background"); background && background->is_object()) {
        background_copy = *background;
        decorations.push_back(&background_copy);
    }
    if (const Json* list = member(page, "decorations"); list && list->is_array())
        for (const Json& d : *list) decorations.push_back(&d);
    for (size_t i = 0; i < decorations.size(); ++i) {
        auto control = build_decoration_object(context, *decorations[i]);
        if (!control) return std::unexpected(control.error());
        // The common attributes sit in a different place for a shape and a picture. The reference
        // points into the control, so it is used before the control is moved into the paragraph.
        model::CommonObjAttr& c = control->shape() ? shape_object_inner(*control->shape()) : control->picture()->common;
        c.z_order = static_cast<int32_t>(i);
        auto& first = paragraphs.front();
        first.controls.push_back(std::move(*control));
        // The count and mask must follow the control list: every control adds 8 to the count, so a
        // background and two decorations add 24, while setting the mask bit again changes nothing.
        first.char_count += 8;
        first.control_mask |= 0x800;
    }

    model::Section section;
    section.section_def = std::move(*def);
    section.paragraphs = std::move(paragraphs);
    context.document.sections.push_back(std::move(section));
    return {};
}

}  // namespace

// Cheap checks on version and page count run before the blank document is prepared. The remaining
// steps share one context and depend on their order: fonts, pages, bookmark check, preview,
// composition.
Result<model::HwpDocument> build_smart_export_document(const Json& input) {
    if (auto ok = check_layout_version(input); !ok) return std::unexpected(ok.error());
    const auto pages = require_array(input, "pages");
    if (!pages) return std::unexpected(pages.error());
    if ((*pages)->empty() || (*pages)->size() > kMaxPages) return fail("Page limit");

    // The first section definition is the page template: taken before the
    // blank document loses its sections.
    model::SectionDef tmpl;
    auto blank = prepared_blank_document(&tmpl);
    if (!blank) return std::unexpected(blank.error());
    SmartExportContext context = make_context(std::move(*blank), input);

    // Fonts go in before the pages so that font_ids is filled by the time the page builders
    // receive the context.
    if (auto ok = embed_fonts(context, input); !ok) return std::unexpected(ok.error());
    for (const Json& page : **pages)
        if (auto ok = build_page(context, page, tmpl); !ok) return std::unexpected(ok.error());
    context.document.doc_properties.section_count = static_cast<uint16_t>((*pages)->size());

    // Checked after the last page, so a target on page 1 may name a bookmark that is only added on
    // page 3.
    for (const auto& target : context.bookmark_targets)
        if (!context.bookmark_names.contains(target)) return fail("Missing bookmark target");

    auto preview = base::base64_decode(text_member(input, "preview").value_or(""));
    // A preview is required: a missing one decodes to nothing usable and fails here. The lower
    // size bound must precede the comparison, which reads eight bytes.
    if (!preview || preview->size() < 8 || preview->size() > kMaxPreviewBytes ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), preview->begin()))
        return fail("Invalid preview");
    auto& doc = context.document;
    doc.extra_entries.clear();
    doc.extra_entries.push_back(
        {"Preview/PrvText.txt", model::Bytes(context.preview_text.begin(), context.preview_text.end())});
    doc.extra_entries.push_back({"Preview/PrvImage.png", std::move(*preview)});

    // Freezing reads the line segments that composition lays out, so it has to come second.
    core::recompose_document(doc);
    if (context.positioned) freeze_text_box_lines(doc);
    // The document is a member of a local object, so without the explicit move it would be copied.
    return std::move(context.document);
}

Result<model::Bytes> smart_export_hwpx(const Json& input, bool auto_layout) {
    auto doc = build_smart_export_document(input);
    if (!doc) return std::unexpected(doc.error());
    model::Bytes bytes;
    auto kept = core::kept_review_package(*doc);
    if (!kept) return std::unexpected(kept.error());
    // The outer result carries an error, the inner optional says whether a package was kept. Only
    // without one does the serializer run; the checks below apply to both.
    if (*kept) {
        bytes = std::move(**kept);
    } else {
        auto written = serializer::hwpx::serialize_hwpx(*doc);
        if (!written) return std::unexpected(serializer::fmt_serialize_error(written.error()));
        bytes = std::move(written->bytes);
    }
    {
        // Loads from the bytes, not from the document in memory, so the page count reflects what
        // was saved. The block releases the second document before the package check.
        auto reopened = core::load_document(bytes);
        if (!reopened) return std::unexpected(core::to_string(reopened.error()));
        const size_t pages = member(input, "pages")->size();
        // Three input pages that reopen as four fail here. With auto_layout the count is not
        // compared, but the package must still reopen.
        if (!auto_layout && core::page_count(*reopened) != pages) return fail("Native page overflow");
    }
    const auto problems = serializer::hwpx::check_hwpx_package(bytes, *doc);
    if (!problems.empty()) return fail(fmt::format("{}", fmt::join(problems, "; ")));
    return bytes;
}

Status run_smart_export(bool auto_layout) {
    // One byte over the limit tells an oversized input apart.
    model::Bytes input;
    constexpr uint64_t kReadLimit = kInputLimit + 1;
    uint8_t buffer[1 << 16];
    while (input.size() < kReadLimit) {
        // The last request is trimmed so that reading stops at one byte over the limit. An input
        // of exactly the limit asks for one more byte, gets none and passes.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, kReadLimit - input.size()));
        const size_t n = std::fread(buffer, 1, want, stdin);
        input.insert(input.end(), buffer, buffer + n);
        // A short read means either end of input or an error, and only ferror tells them apart.
        if (n < want) {
            if (std::ferror(stdin)) return fail(std::strerror(errno));
            break;
        }
    }
    if (input.size() > kInputLimit) return fail("IR limit");
    auto layout = read_positioned_layout(input);
    if (!layout) return std::unexpected(layout.error());
    auto package = smart_export_hwpx(*layout, auto_layout);
    if (!package) return std::unexpected(package.error());
    // Output may still sit in the stream's buffer after fwrite, so a write error can first show at
    // the flush.
    if (std::fwrite(package->data(), 1, package->size(), stdout) != package->size() || std::fflush(stdout) != 0)
        return fail(std::strerror(errno));
    return {};
}

}  // namespace drel::smart_export
