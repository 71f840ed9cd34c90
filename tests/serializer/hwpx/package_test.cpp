// The package writer and the package check.
#include "serializer/hwpx/package.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "serializer/hwpx/fixed_parts.h"

namespace drel::serializer::hwpx {
namespace {

// The sections have no paragraphs, and each of the four lists has a single default entry. Tests
// add just the parts they are about.
model::HwpDocument document(size_t sections) {
    model::HwpDocument doc;
    doc.sections.resize(sections);
    doc.doc_info.char_shapes.resize(1);
    doc.doc_info.para_shapes.resize(1);
    doc.doc_info.border_fills.resize(1);
    doc.doc_info.styles.resize(1);
    return doc;
}

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A failed
// write is recorded and gives empty bytes, and the caller runs on.
std::vector<uint8_t> package_of(const model::HwpDocument& doc) {
    auto r = serialize_hwpx(doc);
    EXPECT_TRUE(r) << (r ? "" : fmt_serialize_error(r.error()));
    return r ? r->bytes : std::vector<uint8_t>{};
}

std::vector<std::string> names_of(std::span<const uint8_t> bytes) {
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    return zip ? zip->entry_names() : std::vector<std::string>{};
}

// An entry that is missing gives an empty string, so comparing with any non-empty text also proves
// that the entry exists.
std::string entry(std::span<const uint8_t> bytes, std::string_view name) {
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    auto b = zip->read(name);
    return b ? std::string(b->begin(), b->end()) : std::string();
}

// These parts are compared character by character, so names such as tagetApplication have to stay
// spelled as they are here.
TEST(HwpxPackageWriter, FixedParts) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
    EXPECT_EQ(fixed_manifest_xml(),
              decl + "<odf:manifest xmlns:odf=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>");
    // 56 characters of declaration and 78 of the manifest element make 134, so not even a final
    // line break may follow.
    EXPECT_EQ(fixed_manifest_xml().size(), 134u);
    EXPECT_EQ(fixed_version_xml(),
              decl + "<hv:HCFVersion xmlns:hv=\"http://www.hancom.co.kr/hwpml/2011/version\" "
                     "tagetApplication=\"WORDPROCESSOR\" major=\"5\" minor=\"1\" micro=\"0\" buildNumber=\"1\" os=\"1\" "
                     "xmlVersion=\"1.2\" application=\"Hancom Office Hangul\" appVersion=\"11, 0, 0, 3524 "
                     "WIN32LEWindows_8\"/>");
    EXPECT_EQ(fixed_settings_xml(),
              decl + "<ha:HWPApplicationSetting xmlns:ha=\"http://www.hancom.co.kr/hwpml/2011/app\" "
                     "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><ha:CaretPosition "
                     "listIDRef=\"0\" paraIDRef=\"0\" pos=\"16\"/></ha:HWPApplicationSetting>");
    // The three paths listed are names the writer gives its own entries; renaming one of those
    // parts means changing this text too.
    EXPECT_EQ(fixed_container_xml(),
              decl + "<ocf:container xmlns:ocf=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                     "xmlns:hpf=\"http://www.hancom.co.kr/schema/2011/hpf\"><ocf:rootfiles><ocf:rootfile "
                     "full-path=\"Contents/content.hpf\" media-type=\"application/hwpml-package+xml\"/><ocf:rootfile "
                     "full-path=\"Preview/PrvText.txt\" media-type=\"text/plain\"/><ocf:rootfile "
                     "full-path=\"META-INF/container.rdf\" media-type=\"application/rdf+xml\"/></ocf:rootfiles>"
                     "</ocf:container>");
}

TEST(HwpxPackageWriter, DefaultPreviewImageDecodes) {
    const std::vector<uint8_t> png = default_preview_png();
    ASSERT_EQ(png.size(), 68u);
    // libpng's simplified reader wants the struct zeroed and the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, 1u);
    EXPECT_EQ(image.height, 1u);
    // Set after the header is read, because that call fills in the format itself, and before the
    // buffer is sized, because PNG_IMAGE_SIZE depends on it. One grey and alpha pixel takes 2
    // bytes. The 0xAA filling makes sure that the zeros checked below were written by the decoder.
    image.format = PNG_FORMAT_GA;
    std::vector<uint8_t> pixel(PNG_IMAGE_SIZE(image), 0xAA);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixel.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 0}));  // grey 0, fully transparent
}

// An HWP 5 file keeps its thumbnail as a GIF or a bitmap; the package takes
// only a PNG, so the same picture is drawn again as one. Bytes no decoder
// reads still give the blank preview, and say so.
TEST(HwpxPackageWriter, PreviewPicturesOfHwp5FilesBecomePngs) {
    // 3 x 2: red, blue, red / blue, blue, red (the bitmap stores the rows bottom up).
    const model::Bytes gif{0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff, 0x00,
                           0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
                           0x03, 0x00, 0x02, 0x00, 0x00, 0x08, 0x07, 0x00, 0x01, 0x04, 0x10, 0x38, 0x30, 0x20, 0x00,
                           0x3b};
    const model::Bytes bmp{0x42, 0x4d, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28,
                           0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0xc4, 0x0e, 0x00, 0x00, 0xc4, 0x0e, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x00,
                           0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff,
                           0x00, 0x00, 0x00};
    // Rows from the top down, 3 bytes a pixel and no padding: 3 x 2 x 3 = 18 bytes, as
    // PNG_FORMAT_RGB delivers them. Both source pictures must give this same list.
    const std::vector<uint8_t> red_blue{255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0};
    struct Case {
        const char* what;
        model::Bytes image;
        bool kept;
    };
    // The cut keeps the first 20 of 46 bytes, so the data still begins like the gif but has lost
    // its end.
    model::Bytes damaged = gif;
    damaged.resize(20);
    for (const Case& c : {Case{"gif", gif, true}, Case{"bitmap", bmp, true}, Case{"damaged gif", damaged, false}}) {
        model::HwpDocument doc = document(1);
        doc.preview = model::Preview{};
        doc.preview->image = c.image;
        doc.preview->image_format = model::sniff_preview_image_format(c.image);
        // Calls the writer directly and not through package_of, which would drop the list of
        // losses needed below.
        auto r = serialize_hwpx(doc);
        ASSERT_TRUE(r) << c.what;
        const std::string png = entry(r->bytes, "Preview/PrvImage.png");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << c.what;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << c.what;
        // A picture that cannot be read must not stop the write. The package then holds the 1 x 1
        // default, and this loss is the only sign that the picture is gone.
        const bool lost = std::ranges::any_of(r->losses, [](const WriteLoss& l) { return l.kind == "preview image"; });
        if (c.kept) {
            EXPECT_EQ(image.width, 3u) << c.what;
            EXPECT_EQ(image.height, 2u) << c.what;
            EXPECT_EQ(pixels, red_blue) << c.what;
            EXPECT_FALSE(lost) << c.what;
        } else {
            EXPECT_EQ(image.width, 1u) << c.what;
            EXPECT_TRUE(lost) << c.what;
        }
    }
}

TEST(HwpxPackageWriter, EntriesInOrder) {
    model::HwpDocument doc = document(2);
    // Two master pages in each of two sections: the numbers in the part names run on through the
    // document, 0 to 3, and do not start again at the second section.
    doc.sections[0].section_def.master_pages.resize(2);
    doc.sections[1].section_def.master_pages.resize(2);
    // Given with id 2 before id 1, yet the archive lists image1 first. The part name comes from
    // the id and the extension, not from the place in this list.
    doc.bin_data_contents = {model::BinDataContent::in_memory(2, {9, 9}, "jpg"),
                             model::BinDataContent::in_memory(1, {8}, "png")};
    const auto bytes = package_of(doc);
    EXPECT_EQ(names_of(bytes),
              (std::vector<std::string>{"mimetype", "version.xml", "Contents/header.xml", "Contents/section0.xml",
                                        "Contents/section1.xml", "Contents/masterpage0.xml",
                                        "Contents/masterpage1.xml", "Contents/masterpage2.xml",
                                        "Contents/masterpage3.xml", "Preview/PrvText.txt", "Preview/PrvImage.png",
                                        "settings.xml", "META-INF/container.rdf", "BinData/image1.png",
                                        "BinData/image2.jpg", "Contents/content.hpf", "META-INF/container.xml",
                                        "META-INF/manifest.xml"}));
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    auto info = zip->entry_info(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->method, 0);
    // In a ZIP directory method 0 is stored and 8 is deflate. Only the first entry, mimetype, may
    // be uncompressed.
    for (size_t i = 1; i < zip->entry_count(); ++i) EXPECT_EQ(zip->entry_info(i)->method, 8) << zip->entry_name(i);
    EXPECT_EQ(entry(bytes, "mimetype"), "application/hwp+zip");
    // Without a preview text the part is still written, holding just one line break.
    EXPECT_EQ(entry(bytes, "Preview/PrvText.txt"), "\r\n");
    EXPECT_EQ(entry(bytes, "BinData/image2.jpg"), "\x09\x09");
    for (const auto& name : zip->entry_names()) {
        if (name.ends_with(".xml") || name.ends_with(".hpf") || name.ends_with(".rdf")) {
            EXPECT_TRUE(platform::xml_check_well_formed(entry(bytes, name))) << name;
        }
    }

    EXPECT_TRUE(check_hwpx_package(bytes, doc).empty()) << fmt::format("{}", fmt::join(check_hwpx_package(bytes, doc), "\n"));
    EXPECT_EQ(package_of(doc), bytes);  // a second write gives the same bytes
}

// Zero sections is a valid input: the section parts are absent, every other fixed part is still
// there, and the check finds nothing to report.
TEST(HwpxPackageWriter, DocumentWithoutSections) {
    const model::HwpDocument doc;
    const auto bytes = package_of(doc);
    EXPECT_EQ(names_of(bytes),
              (std::vector<std::string>{"mimetype", "version.xml", "Contents/header.xml", "Preview/PrvText.txt",
                                        "Preview/PrvImage.png", "settings.xml", "META-INF/container.rdf",
                                        "Contents/content.hpf", "META-INF/container.xml", "META-INF/manifest.xml"}));
    EXPECT_TRUE(check_hwpx_package(bytes, doc).empty());
}

TEST(HwpxPackageWriter, KeptPartsAndLinkedItems) {
    model::HwpDocument doc = document(1);
    auto bytes_of = [](std::string_view s) { return model::Bytes(s.begin(), s.end()); };
    // Four kept parts with three outcomes: version.xml and the preview text replace what the
    // writer would make, settings.xml is malformed and gives way to the fixed text with a warning,
    // and the manifest is written from the fixed text although the kept one is well formed.
    doc.extra_entries = {{"version.xml", bytes_of("<?xml version=\"1.0\"?><v/>")},
                         {"Preview/PrvText.txt", bytes_of("미리보기")},
                         {"settings.xml", bytes_of("<broken>")},
                         {"META-INF/manifest.xml", bytes_of("<kept/>")}};
    model::BinDataEntry link;
    link.data_type = model::BinDataType::Link;
    link.id = 4;
    link.abs_path = "C:\\pic.png";
    link.extension = "png";
    // Only the list entry exists; a linked item has no content to store in the package.
    doc.doc_info.bin_data_list = {link};
    ::testing::internal::CaptureStderr();
    const auto bytes = package_of(doc);
    // Ends the capture begun before the write; the warning in it is checked further down.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(entry(bytes, "version.xml"), "<?xml version=\"1.0\"?><v/>");
    EXPECT_EQ(entry(bytes, "Preview/PrvText.txt"), "미리보기");
    EXPECT_EQ(entry(bytes, "settings.xml"), fixed_settings_xml());  // a malformed kept part is not written
    EXPECT_TRUE(err.starts_with("경고: settings.xml")) << err;
    EXPECT_EQ(entry(bytes, "META-INF/manifest.xml"), fixed_manifest_xml());
    const std::string hpf = entry(bytes, "Contents/content.hpf");
    // Id 4 becomes image4, and href is the outside path as it stands. With isEmbeded 0 the check
    // further down does not look for an archive entry of that name.
    EXPECT_NE(hpf.find("<opf:item id=\"image4\" href=\"C:\\pic.png\" media-type=\"image/png\" isEmbeded=\"0\"/>"),
              std::string::npos);
    EXPECT_TRUE(check_hwpx_package(bytes, doc).empty());
}

// The compound file of an OLE object goes into the package as the authoring
// program keeps one: behind its length, listed as "application/ole" and not
// embedded. An HWP 5 storage holds the bare file, an item read from a
// package the stored form; other items are written as they are.
TEST(HwpxPackageWriter, OleCompoundFilesAreKeptBehindTheirLength) {
    const model::Bytes cfb = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 7, 7, 7, 7};
    // The length is four bytes, lowest first: 12, 0, 0, 0 for the 12 bytes that follow, 16 in all.
    model::Bytes prefixed = {12, 0, 0, 0};
    prefixed.insert(prefixed.end(), cfb.begin(), cfb.end());
    // `listed` begins inside one attribute value and ends inside another, with the quotes between
    // them. The search below adds the outer quotes, so one find covers both attributes.
    struct Item {
        model::BinDataType kind;
        model::Bytes bytes;
        std::string listed;  // media type and isEmbeded
        model::Bytes stored;
    };
    // The kind and the bytes decide together. A bare compound file gets the length only as
    // Storage; as Embedding it is an ordinary item, listed as octet-stream. Bytes already behind
    // their length are not given a second one. Storage that is no compound file keeps its three
    // bytes but is still listed as application/ole.
    const std::vector<Item> items = {
        {model::BinDataType::Storage, cfb, "application/ole\" isEmbeded=\"0", prefixed},
        {model::BinDataType::Embedding, prefixed, "application/ole\" isEmbeded=\"0", prefixed},
        {model::BinDataType::Embedding, cfb, "application/octet-stream\" isEmbeded=\"1", cfb},
        {model::BinDataType::Storage, {1, 2, 3}, "application/ole\" isEmbeded=\"0", {1, 2, 3}},
    };
    model::HwpDocument doc = document(1);
    for (size_t i = 0; i < items.size(); ++i) {
        // Ids begin at 1 and match in the list entry and the content, so row 0 ends up as
        // BinData/image1.ole.
        const auto id = static_cast<uint16_t>(i + 1);
        doc.doc_info.bin_data_list.push_back(model::BinDataEntry{.id = id, .data_type = items[i].kind});
        doc.bin_data_contents.push_back(model::BinDataContent::in_memory(id, items[i].bytes, "ole"));
    }
    const auto bytes = package_of(doc);
    EXPECT_TRUE(check_hwpx_package(bytes, doc).empty()) << fmt::format("{}", fmt::join(check_hwpx_package(bytes, doc), "\n"));
    const std::string hpf = entry(bytes, "Contents/content.hpf");
    for (size_t i = 0; i < items.size(); ++i) {
        // Adds the row's index to any failure message inside the loop.
        SCOPED_TRACE(i);
        const std::string href = fmt::format("BinData/image{}.ole", i + 1);
        EXPECT_NE(hpf.find(fmt::format("href=\"{}\" media-type=\"{}\"/>", href, items[i].listed)), std::string::npos)
            << hpf;
        const std::string stored = entry(bytes, href);
        EXPECT_EQ(model::Bytes(stored.begin(), stored.end()), items[i].stored);
    }
}

TEST(HwpxPackageWriter, Failures) {
    model::HwpDocument doc = document(1);
    model::BinDataEntry missing;
    // Item 3 holds its bytes in memory and can be written, so the failure below is due to item 5
    // alone.
    doc.bin_data_contents = {model::BinDataContent::in_memory(3, {1}, "png")};
    // A resolver that holds nothing: the item cannot be loaded.
    struct Empty : model::BinDataResolver {
        std::string debug_text() const override { return "empty"; }
        model::Bytes load(std::string_view) const override { return {}; }
        std::optional<model::Bytes> load_limited(std::string_view, uint64_t) const override { return std::nullopt; }
    };
    doc.bin_data_contents.push_back(
        model::BinDataContent::lazy(5, "BIN0005.png", std::make_shared<Empty>(), "png"));
    auto r = serialize_hwpx(doc);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, SerializeError::Kind::UnsupportedInput);
    // The message names the part the item would have become, built from id 5 and "png", not the
    // key BIN0005.png given to the resolver.
    EXPECT_EQ(r.error().detail, "BinData 5 (BinData/image5.png) cannot be loaded within 256 MB");

    // With the unloadable item gone, the same document is written. One such item therefore fails
    // the whole write and is not just left out.
    doc.bin_data_contents.pop_back();
    doc.sections[0].paragraphs.resize(1);
    EXPECT_TRUE(serialize_hwpx(doc));

    model::HwpDocument bad_font = document(1);
    bad_font.doc_info.font_faces = {{model::FontFace{}}};
    bad_font.doc_info.font_faces[0][0].name = "E";
    // No item has id 77. Unlike a lost value, a font pointing at nothing is an error and gives no
    // package.
    bad_font.doc_info.font_faces[0][0].embedded_bin_id = 77;
    r = serialize_hwpx(bad_font);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_serialize_error(r.error()), "XML 쓰기 실패: embedded font `E` references missing BinData id 77");
}

// ---- the package check on hand-made archives ----

using Parts = std::vector<std::tuple<std::string, std::string, platform::ZipMethod>>;

// Writes the parts in the given order and with the given methods, so a test can build an archive
// serialize_hwpx would not.
std::vector<uint8_t> zip_of(const Parts& parts) {
    platform::ZipWriter w;
    for (const auto& [name, data, method] : parts) w.add(name, data, method);
    return *w.finish();
}

// The parts of a good package for a document of `sections` sections.
Parts good_parts(size_t sections) {
    // Takes a real package apart, so each test starts from one that passes and breaks a single
    // thing. The method is set by position: entry 0 is mimetype, the one stored part.
    model::HwpDocument doc = document(sections);
    const auto bytes = package_of(doc);
    Parts parts;
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        auto b = zip->read(i);
        parts.emplace_back(zip->entry_name(i), std::string(b->begin(), b->end()),
                           i == 0 ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated);
    }
    return parts;
}

std::vector<std::string> check(const Parts& parts, const model::HwpDocument& doc) {
    return check_hwpx_package(zip_of(parts), doc);
}

TEST(HwpxPackageCheck, BadInputs) {
    const model::HwpDocument one = document(1);
    // Bytes that are no archive give one message and end the check, as there are no entries to
    // look at.
    auto empty = check_hwpx_package({}, one);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].starts_with("ZIP 열기 실패: ")) << empty[0];

    Parts parts = good_parts(1);
    // Proves that the unpacked and rebuilt package has no problem of its own, so the messages
    // below come from each change.
    EXPECT_TRUE(check(parts, one).empty());

    // version.xml first.
    Parts swapped = parts;
    // Name, data and method move together, so only the order is wrong. The message has to name the
    // entry now standing first.
    std::swap(swapped[0], swapped[1]);
    auto p = check(swapped, one);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], "mimetype 이 최초 엔트리가 아님 (첫 엔트리: version.xml)");

    Parts deflated = parts;
    std::get<2>(deflated[0]) = platform::ZipMethod::Deflated;
    EXPECT_EQ(check(deflated, one), (std::vector<std::string>{"mimetype 압축 방식이 STORED 가 아님: Deflated"}));

    Parts newline = parts;
    std::get<1>(newline[0]) += "\n";
    EXPECT_EQ(check(newline, one),
              (std::vector<std::string>{"mimetype 내용 불일치: \"application/hwp+zip\\n\""}));

    // Three sections in the document, two section parts in the package
    // (and one that does not count).
    model::HwpDocument three = document(3);
    Parts two = good_parts(2);
    // The A in place of a number keeps this part out of the count, which is why zip=2 is expected
    // and not 3.
    two.emplace_back("Contents/sectionA.xml", "<x/>", platform::ZipMethod::Deflated);
    p = check(two, three);
    // Looks up single messages, leaving room for others. The one absent section shows four times:
    // as a missing entry, in the entry count, as a missing reference in container.rdf and in the
    // count of references.
    EXPECT_NE(std::find(p.begin(), p.end(), "섹션 엔트리 누락: Contents/section2.xml (IR 섹션 2)"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "섹션 엔트리 수 불일치: zip=2 ir=3"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "container.rdf 섹션 참조 누락: Contents/section2.xml"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "container.rdf 섹션 참조 수 불일치: rdf=2 ir=3"), p.end());

    // Chart parts: Chart/chart02.xml is not the part of chart 2.
    model::HwpDocument chart = document(1);
    // An item with extension ooxml_chart and id 60002 is expected as Chart/chart2.xml. It counts
    // as a chart and not as BinData, so no BinData message appears in the exact list below.
    chart.bin_data_contents = {model::BinDataContent::in_memory(60002, {1}, "ooxml_chart")};
    Parts charts = parts;
    charts.emplace_back("Chart/chart02.xml", "<c/>", platform::ZipMethod::Deflated);
    p = check(charts, chart);
    EXPECT_EQ(p, (std::vector<std::string>{"차트 ZIP 엔트리 누락: Chart/chart2.xml", "차트 엔트리 수 불일치: zip=0 ir=1"}));

    // A malformed section part.
    Parts malformed = parts;
    // The loop variables are bound by reference, so this changes the copy `malformed` in place and
    // leaves `parts` good for the next case.
    for (auto& [name, data, method] : malformed)
        if (name == "Contents/section0.xml") data = "<hs:sec><hp:p></hs:sec>";
    p = check(malformed, one);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].starts_with("XML 형식 오류: Contents/section0.xml: ")) << p[0];

    // Missing required parts and a content.hpf reference to nothing.
    Parts missing;
    for (const auto& part : parts)
        if (std::get<0>(part) != "settings.xml" && std::get<0>(part) != "Preview/PrvImage.png") missing.push_back(part);
    // settings.xml is reported twice, once as a required part and once because content.hpf refers
    // to it. The preview picture is reported only as a required part.
    p = check(missing, one);
    EXPECT_EQ(p, (std::vector<std::string>{"필수 엔트리 누락: Preview/PrvImage.png", "필수 엔트리 누락: settings.xml",
                                           "content.hpf 참조 엔트리 누락: settings.xml"}));
}

TEST(HwpxPackageCheck, BinDataAndLinkedItems) {
    model::HwpDocument doc = document(1);
    // The letter case of the extensions differs on purpose, "png" against .PNG and "JPG" against
    // .jpg. The check must treat them as equal.
    doc.bin_data_contents = {model::BinDataContent::in_memory(1, {1}, "png"),
                             model::BinDataContent::in_memory(2, {2}, "JPG")};
    // These parts come from a document without binary items, so the entries matching `doc` are
    // added by hand.
    Parts parts = good_parts(1);
    parts.emplace_back("BinData/image1.PNG", "a", platform::ZipMethod::Deflated);
    parts.emplace_back("BinData/image2.jpg", "b", platform::ZipMethod::Deflated);
    // The hpf lists a linked item that is not in the archive.
    for (auto& [name, data, method] : parts)
        if (name == "Contents/content.hpf")
            data.insert(data.find("</opf:manifest>"),
                        "<opf:item id=\"image9\" href=\"C:\\x.png\" media-type=\"image/png\" isEmbeded=\"0\"/>"
                        "<opf:item id=\"image8\" href=\"BinData/a&amp;b.png\" media-type=\"image/png\" isEmbeded=\"1\"/>");
    // The item with isEmbeded 0 is passed over, the one with 1 must have an entry. Its href is
    // compared after unescaping, so a&amp;b.png is reported as a&b.png.
    EXPECT_EQ(check(parts, doc), (std::vector<std::string>{"content.hpf 참조 엔트리 누락: BinData/a&b.png"}));

    parts.emplace_back("BinData/image3.gif", "c", platform::ZipMethod::Deflated);
    // Index 0 is still the message about a&b.png, so the new one is at 1.
    EXPECT_EQ(check(parts, doc)[1], "BinData 엔트리 수 불일치: zip=3 ir=2");
    parts.pop_back();
    // The last part is image2.jpg again after the pop. Renaming it keeps the count at two, so just
    // the extensions can differ; they are compared as sorted lists in lower case.
    std::get<0>(parts.back()) = "BinData/image2.gif";
    EXPECT_EQ(check(parts, doc)[1], "BinData 확장자 멀티셋 불일치: zip=[\"gif\", \"png\"] ir=[\"jpg\", \"png\"]");
}

TEST(HwpxPackageCheck, ExtensionsFromOutsideStayInTheFolder) {
    model::HwpDocument doc = document(1);
    // Of "../../evil" only "evil" reaches the part name, and of "/" nothing does, which leaves a
    // name ending in a dot.
    doc.bin_data_contents = {model::BinDataContent::in_memory(1, {1}, "../../evil"),
                             model::BinDataContent::in_memory(2, {2}, "/")};
    const auto bytes = package_of(doc);
    const auto names = names_of(bytes);
    EXPECT_NE(std::find(names.begin(), names.end(), "BinData/image1.evil"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "BinData/image2."), names.end());
    for (const auto& n : names) EXPECT_EQ(n.find(".."), std::string::npos) << n;
    // The check has to accept the shortened extensions too, although the document still holds the
    // longer ones.
    EXPECT_TRUE(check_hwpx_package(bytes, doc).empty());
}

}  // namespace
}  // namespace drel::serializer::hwpx
