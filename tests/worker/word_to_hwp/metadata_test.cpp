// Document properties as the metadata block of the HWPX package manifest.

#include <gtest/gtest.h>

#include <functional>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {
namespace {

using worker::ReportItem;

// What one run leaves behind, copied out so that it outlives the context and the report.
struct Outcome {
    Status status;
    std::vector<ReportItem> items;
    std::optional<std::string> block;
};

// Edits a new document first and then converts its metadata alone, without sections or a
// serializer, so a difference in the result comes from the edit.
Outcome run_metadata(const std::function<void(doc::WordDocument&)>& set) {
    doc::WordDocument word = doc::new_word_document();
    set(word);
    worker::ExportReport report;
    WordToHwpContext ctx(word, report, initial_hwp_document());
    Outcome r;
    r.status = convert_metadata_to_hwp(ctx);
    r.items = report.items;
    // At this stage the entry holds just the metadata block, not a whole package manifest, which
    // is why the tests can compare it in full. It is absent when the conversion fails, and the
    // block then stays empty.
    if (const auto* e = ctx.document.find_extra_entry("Contents/content.hpf"))
        r.block = std::string(e->bytes.begin(), e->bytes.end());
    return r;
}

// The title text goes between this and the next constant. The title element is written even when
// the document has no title.
constexpr std::string_view kHead = "<opf:metadata><opf:title>";
constexpr std::string_view kLanguage = "</opf:title><opf:language>ko</opf:language>";

TEST(ConvertMetadata, Blocks) {
    struct Case {
        const char* name;
        std::function<void(doc::WordDocument&)> set;
        std::string block;  // between the language and "</opf:metadata>"
        // The title as it appears in the XML, already escaped. Ampersand and angle brackets are
        // replaced, while the apostrophe stays as it is.
        std::string title = "";
    };
    // The order of the cases matters: a check after the loop picks the last one by its index.
    const Case cases[] = {
        {"no properties", [](auto&) {}, ""},
        {"ampersand in the title", [](auto& d) { d.core.title = "R&D <1> 'x'"; }, "", "R&amp;D &lt;1&gt; 'x'"},
        {"standard order",
         [](auto& d) {
             // Set first but expected last: the properties come out in a fixed order, whatever
             // order they were assigned in.
             d.core.modified = "2024-01-02";
             d.core.creator = "Kim";
             d.core.subject = "S";
             d.core.last_modified_by = "Lee";
         },
         "<opf:meta name=\"creator\" content=\"text\">Kim</opf:meta>"
         "<opf:meta name=\"subject\" content=\"text\">S</opf:meta>"
         "<opf:meta name=\"lastModifiedBy\" content=\"text\">Lee</opf:meta>"
         "<opf:meta name=\"ModifiedDate\" content=\"text\">2024-01-02</opf:meta>"},
        {"personal information removed",
         [](auto& d) {
             d.core.creator = "Kim";
             d.core.last_modified_by = "Lee";
             d.core.category = "C";
             // Drops the creator and the last editor but leaves the category, which does not name
             // a person.
             d.settings.remove_personal_information = true;
         },
         "<opf:meta name=\"category\" content=\"text\">C</opf:meta>"},
        {"custom properties",
         [](auto& d) {
             d.custom_properties.push_back({"Count", "i4", "12"});
             // The name ends up inside an attribute, so its quote must become &quot; or it would
             // end the attribute early.
             d.custom_properties.push_back({"a\"b", "lpwstr", "x&y"});
             d.custom_properties.push_back({"MirnExportMeasuredTextBoxesV1", "lpwstr", "{}"});
             // This property and the one before it are left out of the block. The type "date"
             // causes no failure here, although the same type on an ordinary property is refused
             // below, so the name is looked at before the type.
             d.custom_properties.push_back({"tressel:ai.notes", "date", "x"});
         },
         "<opf:meta name=\"Count\" content=\"i4\">12</opf:meta>"
         "<opf:meta name=\"a&quot;b\" content=\"lpwstr\">x&amp;y</opf:meta>"},
        {"revision 3", [](auto& d) { d.core.revision = 3; },
         "<opf:meta name=\"revision\" content=\"integer\">3</opf:meta>"},
        {"two Company lines",
         [](auto& d) {
             // Each line is a name, a tab and a value. The Template line and the Company line
             // without a value give nothing; the other two each give an entry, so a repeated name
             // is not merged.
             const std::string kept = "Company\tA&B\nTemplate\tNormal\nCompany\t\nCompany\tC\n";
             d.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
         },
         "<opf:meta name=\"Company\" content=\"lpwstr\">A&amp;B</opf:meta>"
         "<opf:meta name=\"Company\" content=\"lpwstr\">C</opf:meta>"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_metadata(c.set);
        // Fatal, because the comparison below reads the block, which a failed run does not have.
        ASSERT_TRUE(r.status.has_value()) << c.name << ": " << r.status.error();
        ASSERT_TRUE(r.block.has_value()) << c.name;
        EXPECT_EQ(*r.block, std::string(kHead) + c.title + std::string(kLanguage) + c.block + "</opf:metadata>")
            << c.name;
    }
    // Index 6 is the case with two Company lines, so a case added before it would shift the
    // number. The full list has just these two items: the title and the language add none.
    const Outcome companies = run_metadata(cases[6].set);
    EXPECT_EQ(companies.items, (std::vector<ReportItem>{{"Company", "document-property", "native", "NATIVE_OBJECT"},
                                                        {"Company", "document-property", "native", "NATIVE_OBJECT"}}));
}

// Besides the error, each case checks that no manifest entry is left in the document, so a refused
// document does not keep half a metadata block.
TEST(ConvertMetadata, Refusals) {
    struct Case {
        const char* name;
        std::function<void(doc::WordDocument&)> set;
        std::string failure;
        // Tells two kinds of failure apart. True means a mapping gap, with the prefixed error and
        // a blocked item in the report; false means a bare error code and an empty report.
        bool item;
    };
    // XML 1.0 allows neither U+0007 nor U+FFFE, not even as a character reference, so escaping
    // cannot help and such text has to be refused.
    const Case cases[] = {
        {"U+0007 in a core text", [](auto& d) { d.core.keywords = "a\x07"; }, "INVALID_METADATA_TEXT", true},
        {"U+FFFE in a custom name", [](auto& d) { d.custom_properties.push_back({"\xEF\xBF\xBE", "i4", "1"}); },
         "INVALID_METADATA_TEXT", true},
        {"type date", [](auto& d) { d.custom_properties.push_back({"When", "date", "2024"}); },
         "CUSTOM_PROPERTY_TYPE_MAPPING", true},
        {"Company with a control",
         [](auto& d) {
             const std::string kept = "Company\t\x01\n";
             d.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
         },
         "INVALID_APPLICATION_METADATA", false},
        {"application metadata of 8,193 bytes",
         [](auto& d) {
             // One byte more than 8,192, made of plain letters so that a control character cannot
             // be the reason for the refusal.
             const std::string kept(8'193, 'a');
             d.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
         },
         "APPLICATION_METADATA_LIMIT", false},
    };
    for (const Case& c : cases) {
        const Outcome r = run_metadata(c.set);
        ASSERT_FALSE(r.status.has_value()) << c.name;
        EXPECT_FALSE(r.block.has_value()) << c.name;
        if (c.item) {
            EXPECT_EQ(r.status.error(), "EXPORT_MAPPER_GAP:" + c.failure) << c.name;
            EXPECT_EQ(r.items, (std::vector<ReportItem>{{"document", "metadata", "blocked", c.failure}})) << c.name;
        } else {
            EXPECT_EQ(r.status.error(), c.failure) << c.name;
            EXPECT_TRUE(r.items.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

#include "parser/hwp5.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/package.h"

namespace mirn::word_to_hwp {
namespace {

// The document-level mappers as they are, sections from a stand-in: one
// paragraph "x" per section.
WordToHwpMappers with_plain_sections() {
    // Replaces just the three mappers that build sections, blocks and columns, so the metadata
    // still passes through the mapper used by default.
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.convert_section_to_hwp = [](const doc::WordDocument&, worker::ExportReport&, const doc::SectionProps&,
                                  std::string_view) -> Result<model::SectionDef> { return model::SectionDef{}; };
    m.convert_blocks_to_hwp = [](WordToHwpContext& ctx, std::span<const doc::BlockRef>, std::string_view,
                                 uint32_t) -> Result<std::vector<model::HwpParagraph>> {
        // The paragraph refers to character shape 0, so the tables need a first entry. Adding it
        // only to an empty table keeps a further call from adding more.
        if (ctx.document.doc_info.char_shapes.empty()) ctx.document.doc_info.char_shapes.emplace_back();
        if (ctx.document.doc_info.para_shapes.empty()) ctx.document.doc_info.para_shapes.emplace_back();
        model::HwpParagraph p;
        p.text = "x";
        p.char_offsets = std::vector<uint32_t>{0};
        p.char_shapes = {model::CharShapeRef{0, 0}};
        // One for the "x" and one for the mark that ends the paragraph.
        p.char_count = 2;
        return std::vector<model::HwpParagraph>{std::move(p)};
    };
    m.convert_columns_to_hwp = [](worker::ExportReport&, const doc::SectionProps&,
                                  std::string_view) -> Result<model::ColumnDef> { return model::ColumnDef{}; };
    return m;
}

// Takes two properties the whole way: conversion, HWPX package, the entry read from the ZIP, and
// the document parsed again. The tests above stop at the block in the converted document.
TEST(ConvertMetadata, ReachesTheHwpxPackage) {
    doc::WordDocument word = doc::new_word_document();
    word.core.revision = 3;
    word.core.title = "Q&A";
    worker::ExportReport report;
    const auto converted = convert_word_to_hwp(word, report, with_plain_sections());
    ASSERT_TRUE(converted.has_value()) << converted.error();
    const auto written = drel::serializer::hwpx::serialize_hwpx(*converted);
    ASSERT_TRUE(written.has_value());
    auto zip = drel::platform::ZipArchive::open_borrowed(written->bytes);
    ASSERT_TRUE(zip.has_value());
    const auto hpf = zip->read_string(*zip->find("Contents/content.hpf"));
    ASSERT_TRUE(hpf.has_value());
    // A search and not a comparison, since the serializer places the block inside a larger
    // manifest. The two parts of the text are one string, so they also prove that nothing comes
    // between language and revision.
    EXPECT_NE(hpf->find("<opf:metadata><opf:title>Q&amp;A</opf:title><opf:language>ko</opf:language>"
                        "<opf:meta name=\"revision\" content=\"integer\">3</opf:meta></opf:metadata>"),
              std::string::npos)
        << *hpf;
    const auto reopened = drel::parser::parse_document(written->bytes);
    ASSERT_TRUE(reopened.has_value());
    // The parser has to keep the manifest as an extra entry, or the properties would be lost when
    // the file is opened and saved again.
    const auto* kept = reopened->find_extra_entry("Contents/content.hpf");
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(std::string(kept->bytes.begin(), kept->bytes.end()).find("content=\"integer\">3</opf:meta>"),
              std::string::npos);
}

}  // namespace
}  // namespace mirn::word_to_hwp
