/*
 * Exercises the writer that turns a document model into an HWP 5 compound file, and checks what
 * comes out. The tests start from a small model with empty section streams, change one aspect of
 * it, call serialize_hwp5 and then look at the refusal, the loss report or the bytes of the
 * streams. Written files are reopened in strict mode through two helpers, and two of the tests
 * also hand the bytes to the parser to see that the reader agrees with the writer. Several tests
 * are tables of cases in which an empty or absent expectation selects a different set of checks.
 * The last group replaces the deflate step with one that fails, and sets kept streams against
 * generated ones.
 */
#include "serializer/hwp5.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/inflate.h"
#include "model/bin_data_resolvers.h"
#include "parser/hwp5.h"
#include "parser/record.h"
#include "platform/cfb.h"
#include "serializer/doc_info.h"

namespace drel::serializer {
namespace {

using Bytes = std::vector<uint8_t>;

// A document of `sections` kept section streams (one empty record stream
// each), DocInfo from the model, version 5.1.0.1.
model::HwpDocument small_document(size_t sections = 1, bool compressed = false) {
    model::HwpDocument doc;
    doc.header.version = {5, 1, 0, 1};
    // Bit 0 of the properties and the separate compressed flag are set together, since one goes
    // out in the header bytes and the other is a field of the model. A test that changes one has
    // to change the other.
    doc.header.properties = compressed ? 1 : 0;
    doc.header.compressed = compressed;
    doc.doc_properties = model::DocProperties{};
    doc.doc_info.font_faces.resize(7);
    // One buffer is shared by the sections, so even the case with 65535 sections copies pointers
    // and not stream data.
    const model::SharedBytes empty = model::make_shared_bytes({});
    doc.sections.resize(sections);
    for (auto& s : doc.sections) s.raw_stream = empty;
    return doc;
}

// Adds a BinData entry of the given kind and id to the document.
void add_entry(model::HwpDocument& doc, model::BinDataType type, uint16_t id, std::optional<std::string> extension,
               uint8_t compression) {
    // The id ends up in the stream name as four upper-case hex digits, so 10 gives BIN000A. The
    // compression value belongs to the entry: 0 follows the document, 1 deflates and 2 stores,
    // whatever the document's own flag says.
    model::BinDataEntry e;
    e.data_type = type;
    e.id = id;
    e.extension = std::move(extension);
    e.compression = compression;
    doc.doc_info.bin_data_list.push_back(e);
}

// Parses the whole written file again on each call, so a check depends on the bytes alone and not
// on anything the writer keeps. A container that strict mode rejects is reported with the parser's
// error text.
platform::CompoundFile open_strict(const Bytes& file) {
    auto cf = platform::CompoundFile::open(file, platform::CfbMode::Strict);
    EXPECT_TRUE(cf) << cf.error();
    return std::move(*cf);
}

// A missing path is recorded as a failure and yields empty bytes, so the caller's comparison still
// runs and the test goes on to its next check. The bytes come back as stored; the caller must
// inflate a deflated stream itself.
Bytes stream(const Bytes& file, const std::string& path) {
    auto cf = open_strict(file);
    auto r = cf.read(path);
    EXPECT_TRUE(r) << path;
    return r ? *r : Bytes{};
}

// Checks the generated header field by field, then the case where kept header bytes take over.
TEST(Hwp5Writer, FileHeaderBytes) {
    model::FileHeader h;
    h.version = {5, 1, 0, 1};
    h.properties = 1;
    const Bytes b = file_header_bytes(h);
    ASSERT_EQ(b.size(), 256u);
    // The signature is 17 characters long, which is why the check for zero bytes below starts at
    // index 17.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "HWP Document File");
    EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 40), (Bytes{1, 0, 1, 5, 1, 0, 0, 0}));
    for (size_t i = 17; i < 256; ++i)
        if (i < 32 || i >= 40) EXPECT_EQ(b[i], 0) << i;
    // Kept header bytes are returned untouched, even at 300 bytes where a generated header has
    // 256. The version and properties set above no longer have a part in the result.
    h.raw_data = Bytes(300, 7);
    EXPECT_EQ(file_header_bytes(h), Bytes(300, 7));
}

// Tries values on both sides of each limit. A refused document must give UnsupportedInput with the
// exact text, so rewording a message in the writer means changing it here too.
TEST(Hwp5Writer, Refusals) {
    struct Case {
        const char* what;
        std::function<void(model::HwpDocument&)> change;
        std::string detail;  // empty: accepted
    };
    // Cuts a generated header to n bytes and installs it as the kept one. The version ends at byte
    // 35, so 36 bytes are the shortest header that still holds it and 35 are refused. The inner
    // lambda captures n by value because it is called after header_of has returned.
    auto header_of = [](size_t n) {
        return [n](model::HwpDocument& d) {
            Bytes h = file_header_bytes(d.header);
            h.resize(n);
            d.header.raw_data = h;
        };
    };
    // Puts the page in the second of two sections, so the index in the error text is seen to count
    // from zero: the second section is reported as section 1.
    auto optional_page = [](std::optional<uint32_t> number) {
        return [number](model::HwpDocument& d) {
            model::MasterPage mp;
            mp.is_ext = true;
            mp.is_optional_page = true;
            mp.page_number = number;
            d.sections.resize(2, d.sections[0]);
            d.sections[1].section_def.master_pages.push_back(mp);
        };
    };
    // The upper limit lies below the largest uint32_t, 4294967295. The value 4294967293 therefore
    // fits the model's field and still has to be refused by an explicit check. A missing number
    // gets the same message as 0.
    const std::string range = "section 1 has an optional master page outside HWP's 1..=4294967292 range";
    const Case cases[] = {
        {"header of 35 bytes", header_of(35), "invalid FileHeader version"},
        {"header of 36 bytes", header_of(36), ""},
        {"65535 sections", [](model::HwpDocument& d) { d.sections.resize(65535, d.sections[0]); }, ""},
        {"65536 sections", [](model::HwpDocument& d) { d.sections.resize(65536, d.sections[0]); },
         "section count exceeds the HWP u16 field"},
        {"optional page 0", optional_page(0), range},
        {"optional page absent", optional_page(std::nullopt), range},
        {"optional page 4294967293", optional_page(4294967293u), range},
        {"optional page 4294967292", optional_page(4294967292u), ""},
        {"DocInfo without a section count",
         [](model::HwpDocument& d) {
             // The section count is a 16-bit field at the start of this record, so a payload of
             // one byte holds half of it. The writer has to put the real count into a kept DocInfo
             // and cannot do so here.
             d.doc_info.raw_stream = model::make_shared_bytes(encode_record(16, 0, Bytes{1}));
             // Leaves the kept stream in force, so the short record is what the writer meets.
             d.doc_info.modified = false;
         },
         "DocInfo has no complete document section count"},
    };
    // Each case gets a fresh document, so a change made by one case cannot leak into the next.
    for (const auto& c : cases) {
        model::HwpDocument doc = small_document();
        c.change(doc);
        auto file = serialize_hwp5(doc);
        if (c.detail.empty()) {
            EXPECT_TRUE(file) << c.what << ": " << (file ? "" : file.error().detail);
        } else {
            // ASSERT is used because the two checks below read file.error(), which may be called
            // only when the result holds no value.
            ASSERT_FALSE(file) << c.what;
            EXPECT_EQ(file.error().kind, SerializeError::Kind::UnsupportedInput) << c.what;
            EXPECT_EQ(file.error().detail, c.detail) << c.what;
        }
    }
}

// Runs the same document plain and compressed. Apart from the inflating step the expectations are
// the same, which shows which streams the document's compression touches.
TEST(Hwp5Writer, StreamsAndTheirForms) {
    for (bool compressed : {false, true}) {
        model::HwpDocument doc = small_document(3, compressed);
        // Gives the middle section content of its own, so a mix-up with its empty neighbours would
        // show.
        doc.sections[1].raw_stream = model::make_shared_bytes(encode_record(66, 0, Bytes(30, 1)));
        // The kept DocInfo stream says 1 section; the file says 3.
        Bytes kept_info = encode_record(16, 0, doc_properties_payload(doc.doc_properties));
        doc.doc_info.raw_stream = model::make_shared_bytes(kept_info);
        doc.preview = model::Preview{};
        // This character is U+AC00. The model holds it as UTF-8, while the stream is expected in
        // little-endian UTF-16 without a byte order mark, hence 0x00, 0xAC below.
        doc.preview->text = "가";
        doc.preview->image = Bytes{0x89, 'P', 'N', 'G'};
        doc.extra_streams.push_back({"/DocOptions/_LinkDoc", model::make_shared_bytes(Bytes(524, 0))});
        // Collides on purpose with the image set in the preview above, to settle which of the two
        // is written.
        doc.extra_streams.push_back({"/PrvImage", model::make_shared_bytes({5, 5})});
        auto file = serialize_hwp5(doc);
        ASSERT_TRUE(file) << file.error().detail;
        EXPECT_TRUE(file->losses.empty());
        for (const char* p : {"/FileHeader", "/DocInfo", "/BodyText/Section0", "/BodyText/Section1",
                              "/BodyText/Section2", "/PrvImage", "/PrvText", "/DocOptions/_LinkDoc"})
            EXPECT_TRUE(open_strict(file->bytes).is_stream(p)) << p;
        // Compared without inflating in both runs: the header stays plain even when the document
        // is compressed, since a reader has to find the compression flag in it first. The preview
        // and extra streams below are compared the same way.
        EXPECT_EQ(stream(file->bytes, "/FileHeader"), file_header_bytes(doc.header));
        Bytes info = stream(file->bytes, "/DocInfo");
        Bytes section1 = stream(file->bytes, "/BodyText/Section1");
        if (compressed) {
            // Raw deflate: no zlib header, inflates as it is.
            auto a = base::inflate(info, base::InflateFormat::Raw);
            auto b = base::inflate(section1, base::InflateFormat::Raw);
            // Requiring stream_end as well as success rejects a deflate stream that was cut short
            // but still yields some bytes.
            ASSERT_TRUE(a && a->stream_end && b && b->stream_end);
            info = a->bytes;
            section1 = b->bytes;
        }
        EXPECT_EQ(section1, *doc.sections[1].raw_stream);
        // Byte 4 is the first payload byte after the four-byte record header, so it is the low
        // byte of the section count. It goes from 1 to 3, and the comparison below demands that
        // the rest of the kept stream is unchanged.
        kept_info[4] = 3;
        EXPECT_EQ(info, kept_info);
        EXPECT_EQ(stream(file->bytes, "/PrvText"), (Bytes{0x00, 0xAC}));
        // A kept stream at a generated path replaces it.
        EXPECT_EQ(stream(file->bytes, "/PrvImage"), (Bytes{5, 5}));
        EXPECT_EQ(stream(file->bytes, "/DocOptions/_LinkDoc"), Bytes(524, 0));
    }
}

// Values an HWPX reading gives that HWP 5 records have no field for: each
// is named once in the loss report, counting what holds it; a document
// without them writes with no loss.
TEST(Hwp5Writer, ValuesWithoutAnHwp5PlaceAreNamed) {
    using model::Control;
    using model::ControlKind;
    // Takes a function that alters a default picture and returns one that appends the result to a
    // paragraph. Each case then states just the property it is about.
    auto picture = [](auto change) {
        return [change](model::HwpParagraph& p) {
            model::Picture pic;
            change(pic);
            p.controls.push_back(Control::make<ControlKind::Picture>(std::move(pic)));
        };
    };
    // Sets the common instance id to 7 before applying the change, so a case can give the drawing
    // part an id that differs (9) or agrees (7). Neither counts as a loss.
    auto ole = [](auto change) {
        return [change](model::HwpParagraph& p) {
            model::OleShape o;
            o.common.instance_id = 7;
            change(o);
            p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(std::move(o))}));
        };
    };
    // A group turned by `angle` holding a rectangle turned by `member_angle`
    // with the mark given, and a plain one.
    auto group = [](int16_t angle, int16_t member_angle, bool mark) {
        // A member counts as turned when its own angle or that of its group is not zero: (90, 0)
        // and (0, 45) each give a loss, (0, 0) gives none. The second, plain rectangle keeps the
        // count honest, because counting all members would report 2.
        return [=](model::HwpParagraph& p) {
            model::GroupShape g;
            g.component.rotation = angle;
            model::RectangleShape r;
            r.drawing.component.rotation = member_angle;
            r.drawing.component.rotate_image = mark;
            g.children.push_back(model::ShapeObject{r});
            g.children.push_back(model::ShapeObject{model::RectangleShape{}});
            p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)}));
        };
    };
    struct Case {
        const char* what;
        std::function<void(model::HwpParagraph&)> add;
        std::string loss;  // the loss text; empty: none
    };
    const Case cases[] = {
        // The mark that an image turns with its object draws nothing on an
        // object that is not turned (HWP 5 turns none there either).
        {"unturned picture turning its image", picture([](model::Picture& p) { p.component.rotate_image = true; }),
         ""},
        {"turned picture turning its image",
         picture([](model::Picture& p) {
             // The loss needs both settings. The neighbouring cases set one at a time and expect
             // nothing to be reported.
             p.component.rotate_image = true;
             p.component.rotation = 30;
         }),
         "image rotation: 1 turned object(s) are set to turn their image with them; HWP 5 has no place for the "
         "setting"},
        {"turned picture keeping its image upright", picture([](model::Picture& p) { p.component.rotation = 30; }),
         ""},
        {"member of an unturned group turning its image", group(0, 0, true), ""},
        {"member of a turned group turning its image", group(90, 0, true),
         "image rotation: 1 turned object(s) are set to turn their image with them; HWP 5 has no place for the "
         "setting"},
        {"turned member turning its image", group(0, 45, true),
         "image rotation: 1 turned object(s) are set to turn their image with them; HWP 5 has no place for the "
         "setting"},
        {"picture outline drawn outside",
         picture([](model::Picture& p) { p.border.outline_style = 1; }),
         "picture outline: 1 picture(s) draw their border outside or inside the frame; the HWP 5 picture record has "
         "no place for it"},
        {"picture link", picture([](model::Picture& p) { p.href = "http://example.org/"; }),
         "picture link: 1 picture(s) carry a link target; HWP 5 has no place for it"},
        {"picture shadow", picture([](model::Picture& p) { p.shadow_effect = model::PictureShadowEffect{}; }),
         "picture shadow: 1 picture(s) carry a shadow effect; HWP 5 has no place for it"},
        // The line, fill, shadow and instance id of an OLE object have their
        // place in its component record.
        {"OLE object outline style", ole([](model::OleShape& o) { o.drawing.line.outline_style = 2; }), ""},
        {"OLE object instance id of its own", ole([](model::OleShape& o) { o.drawing.instance_id = 9; }), ""},
        {"OLE object shadow", ole([](model::OleShape& o) { o.drawing.shadow.kind = 4; }), ""},
        {"OLE object border", ole([](model::OleShape& o) {
             o.drawing.line.color = 0xFF;
             o.drawing.line.width = 30;
             o.drawing.instance_id = 7;
         }),
         ""},
        {"plain picture", picture([](model::Picture&) {}), ""},
        // Text wrapping and height references the object word has no code for.
        {"table wrapped tight",
         [](model::HwpParagraph& p) {
             model::HwpTable t;
             t.common.text_wrap = model::TextWrap::Tight;
             p.controls.push_back(Control::make<ControlKind::Table>(std::move(t)));
         },
         "close text wrap: 1 object(s) let the text run tight to them or through them; HWP 5 has no code for it and "
         "they are written with square wrapping"},
        {"rectangle wrapped through",
         [](model::HwpParagraph& p) {
             model::RectangleShape r;
             r.common.text_wrap = model::TextWrap::Through;
             p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{r}));
         },
         "close text wrap: 1 object(s) let the text run tight to them or through them; HWP 5 has no code for it and "
         "they are written with square wrapping"},
        {"picture as high as part of its column",
         picture([](model::Picture& p) { p.common.height_rel_to = model::SizeRelTo::Column; }),
         "relative height: 1 object(s) take their height from the column or the paragraph; HWP 5 has no code for it "
         "and the height reads back as an absolute one"},
        {"equation as high as part of its paragraph",
         [](model::HwpParagraph& p) {
             model::Equation e;
             e.common.height_rel_to = model::SizeRelTo::Para;
             p.controls.push_back(Control::make<ControlKind::Equation>(std::move(e)));
         },
         "relative height: 1 object(s) take their height from the column or the paragraph; HWP 5 has no code for it "
         "and the height reads back as an absolute one"},
        {"height relative to the page, wrapped behind the text",
         picture([](model::Picture& p) {
             // Neither value is a loss: the page is a height reference HWP 5 can express, and
             // running behind the text has a code of its own. This keeps the two loss checks from
             // firing on just any setting that is not the default.
             p.common.height_rel_to = model::SizeRelTo::Page;
             p.common.text_wrap = model::TextWrap::BehindText;
         }),
         ""},
        {"member of a group wrapped tight (the group places it)",
         [](model::HwpParagraph& p) {
             model::GroupShape g;
             model::RectangleShape r;
             // The same wrap on a rectangle placed directly in the paragraph is reported above, so
             // the check must tell a group's members from objects that stand on their own.
             r.common.text_wrap = model::TextWrap::Tight;
             g.children.push_back(model::ShapeObject{r});
             g.children.push_back(model::ShapeObject{model::RectangleShape{}});
             p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)}));
         },
         ""},
    };
    for (const auto& c : cases) {
        model::HwpDocument doc = small_document();
        model::HwpParagraph p;
        c.add(p);
        // The section still carries its kept stream from small_document, yet the losses are
        // expected from the paragraphs in the model.
        doc.sections[0].paragraphs.push_back(std::move(p));
        auto file = serialize_hwp5(doc);
        ASSERT_TRUE(file) << c.what << ": " << file.error().detail;
        if (c.loss.empty()) {
            // The text after << is evaluated only if the check fails, and then the list has at
            // least one entry, so front() is valid.
            EXPECT_TRUE(file->losses.empty()) << c.what << ": " << fmt_write_loss(file->losses.front());
        } else {
            // The size has to be settled first, since the next line reads element 0. It also shows
            // that a case raises no second, unrelated loss.
            ASSERT_EQ(file->losses.size(), 1u) << c.what;
            EXPECT_EQ(fmt_write_loss(file->losses[0]), c.loss) << c.what;
        }
    }
}

// A document read from HWPX keeps its preview as the package's parts; they
// become the preview streams (the text as UTF-16), and a preview of the
// document's own wins over them.
TEST(Hwp5Writer, PreviewKeptFromAPackage) {
    model::HwpDocument doc = small_document();
    const Bytes png{0x89, 'P', 'N', 'G', 1, 2};
    // Package parts are named without a leading slash and sit in extra_entries, unlike the
    // compound file paths in extra_streams.
    doc.extra_entries.push_back({"Preview/PrvImage.png", png});
    doc.extra_entries.push_back({"Preview/PrvText.txt", Bytes{0xEA, 0xB0, 0x80, 'a'}});  // "가a"
    auto file = serialize_hwp5(doc);
    ASSERT_TRUE(file) << file.error().detail;
    EXPECT_EQ(stream(file->bytes, "/PrvImage"), png);
    // The three UTF-8 bytes become one 16-bit unit, 00 AC, and the letter a becomes 61 00. The
    // writer converts the text, while the image above passes through unchanged.
    EXPECT_EQ(stream(file->bytes, "/PrvText"), (Bytes{0x00, 0xAC, 'a', 0}));

    // The package parts stay in the document, so both sources are now present. This preview has
    // text but no image.
    doc.preview = model::Preview{};
    doc.preview->text = "b";
    file = serialize_hwp5(doc);
    ASSERT_TRUE(file) << file.error().detail;
    // The document's preview replaces the package's as a whole. Its missing image is not filled in
    // from the package, which could pair new text with an old picture.
    EXPECT_FALSE(open_strict(file->bytes).is_stream("/PrvImage"));
    EXPECT_EQ(stream(file->bytes, "/PrvText"), (Bytes{'b', 0}));
}

// Items fetched through a resolver that holds nothing under 256 MiB, to show
// what happens to an item too large to load.
class StoredOnlyResolver final : public model::BinDataResolver {
public:
    // The item as it lies in its source, with a flag telling whether it is deflated. Set by the
    // test before the resolver is used; left empty, it stands for a source with no stored form to
    // offer.
    std::optional<model::RawBinData> raw;
    std::string debug_text() const override { return "stored only"; }
    // Returns nothing, so a writer that took this route would produce an item without content, and
    // the comparisons with 5000 bytes would fail.
    model::Bytes load(std::string_view) const override { return {}; }
    // Reports every item as over the limit, whatever limit is asked for, so no test needs 256 MiB
    // of data.
    std::optional<model::Bytes> load_limited(std::string_view, uint64_t) const override { return std::nullopt; }
    std::optional<model::RawBinData> read_raw(std::string_view) const override { return raw; }
};

// Covers the name, the compression and the length prefix of an item, then reads the file back.
TEST(Hwp5Writer, BinDataItems) {
    const Bytes picture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The first eight bytes are the compound file signature, by which the writer recognises OLE
    // content. With the two bytes after it the content is 10 bytes long.
    Bytes ole = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 42, 43};
    struct Case {
        const char* what;
        std::optional<model::BinDataType> entry;  // absent: no entry at all
        std::optional<std::string> extension;
        uint8_t compression;
        Bytes content;
        std::string path;
        Bytes stored;  // undeflated
        bool deflated;
    };
    // The extension comes from the entry. An entry without one gives dat, or OLE for a storage,
    // and the content's own bmp is used when there is no entry at all. A slash is dropped from the
    // extension, as it would otherwise split the stream path.
    const Case cases[] = {
        {"png entry", model::BinDataType::Embedding, "png", 2, picture, "/BinData/BIN000A.png", picture, false},
        {"no extension", model::BinDataType::Embedding, std::nullopt, 2, picture, "/BinData/BIN000A.dat", picture,
         false},
        {"storage without extension", model::BinDataType::Storage, std::nullopt, 2, picture, "/BinData/BIN000A.OLE",
         picture, false},
        {"no entry: content extension, document compression", std::nullopt, std::nullopt, 0, picture,
         "/BinData/BIN000A.bmp", picture, true},
        {"compressed entry", model::BinDataType::Embedding, "png", 1, picture, "/BinData/BIN000A.png", picture, true},
        {"storage prefix", model::BinDataType::Storage, "OLE", 2, ole, "/BinData/BIN000A.OLE",
         [&] {
             // The length of the content, 10, as a little-endian 32-bit number. It is expected
             // where a storage entry meets content with the compound file signature; the storage
             // case with ordinary bytes and the embedding case with OLE bytes go without it.
             Bytes b = {10, 0, 0, 0};
             b.insert(b.end(), ole.begin(), ole.end());
             return b;
         }(),
         false},
        {"no prefix under an embedding", model::BinDataType::Embedding, "OLE", 2, ole, "/BinData/BIN000A.OLE", ole,
         false},
        {"an extension with a separator", model::BinDataType::Embedding, "x/y", 2, picture, "/BinData/BIN000A.xy",
         picture, false},
    };
    for (const auto& c : cases) {
        // The document is compressed, so the entries with mode 2 show that an entry can opt out,
        // and the item without an entry follows the document.
        model::HwpDocument doc = small_document(1, true);
        if (c.entry) add_entry(doc, *c.entry, 10, c.extension, c.compression);
        doc.bin_data_contents.push_back(model::BinDataContent::in_memory(10, c.content, "bmp"));
        auto file = serialize_hwp5(doc);
        ASSERT_TRUE(file) << c.what << ": " << file.error().detail;
        Bytes got = stream(file->bytes, c.path);
        if (c.deflated) {
            auto plain = base::inflate(got, base::InflateFormat::Raw);
            ASSERT_TRUE(plain && plain->stream_end) << c.what;
            got = plain->bytes;
        }
        EXPECT_EQ(got, c.stored) << c.what;
        // The reader finds the item again under its entry's name.
        auto back = parser::parse_hwp5(file->bytes);
        ASSERT_TRUE(back) << c.what;
        // With no entry there is no name to look the item up by, so nothing is asserted about what
        // the reader finds.
        if (c.entry) {
            ASSERT_EQ(back->bin_data_contents.size(), 1u) << c.what;
            // Compares with the size of the content and not of the stream: for the prefixed
            // storage item the reader must give 10 bytes back, not 14.
            EXPECT_EQ(back->bin_data_contents[0].bin_data_shared_bytes()->size(), c.content.size()) << c.what;
        }
    }
}

// Covers the pairings of stored and wanted form. Where they agree the bytes are copied as they
// are; where they differ the writer converts them, and without a stored form it refuses the
// document.
TEST(Hwp5Writer, ItemsTooLargeToLoadCopyTheirStoredForm) {
    // Long and repetitive, so its deflated form differs plainly from the text and a mix-up of the
    // two cannot pass.
    const Bytes plain(5000, 'a');
    auto packed = compress_stream(plain);
    ASSERT_TRUE(packed);
    struct Case {
        const char* what;
        std::optional<model::RawBinData> raw;
        uint8_t compression;  // of the entry: 1 deflate, 2 store
        std::optional<Bytes> stored;  // absent: refused
    };
    const Case cases[] = {
        {"stored as wanted (deflated)", model::RawBinData{*packed, true}, 1, *packed},
        {"stored as wanted (plain)", model::RawBinData{plain, false}, 2, plain},
        {"deflated, wanted plain", model::RawBinData{*packed, true}, 2, plain},
        {"plain, wanted deflated", model::RawBinData{plain, false}, 1, std::nullopt},
        {"no stored form", std::nullopt, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // The document itself is uncompressed, so the entry's mode alone decides the form that is
        // wanted.
        model::HwpDocument doc = small_document();
        add_entry(doc, model::BinDataType::Embedding, 1, "jpg", c.compression);
        auto resolver = std::make_shared<StoredOnlyResolver>();
        resolver->raw = c.raw;
        // The item holds no bytes, just the key it is fetched by and the resolver to ask.
        doc.bin_data_contents.push_back(model::BinDataContent::lazy(1, "BIN0001.jpg", resolver, "jpg"));
        auto file = serialize_hwp5(doc);
        // Refusal is decided by the missing stored form. The case that turns plain data into
        // deflated data also has no expected bytes, but it must succeed.
        if (!c.raw) {
            ASSERT_FALSE(file) << c.what;
            EXPECT_EQ(file.error().kind, SerializeError::Kind::UnsupportedInput);
            EXPECT_EQ(file.error().detail,
                      "BinData BIN0001.jpg cannot be loaded within 256 MB and has no stored form to copy");
            // There is no file to look into, so the remaining checks do not apply.
            continue;
        }
        ASSERT_TRUE(file) << c.what;
        Bytes got = stream(file->bytes, "/BinData/BIN0001.jpg");
        if (c.stored) {
            EXPECT_EQ(got, *c.stored) << c.what;
        } else {
            // Deflated afresh by the writer, so the exact bytes are not fixed here. What must hold
            // is that they inflate to the original 5000.
            auto back = base::inflate(got, base::InflateFormat::Raw);
            ASSERT_TRUE(back && back->stream_end) << c.what;
            EXPECT_EQ(back->bytes, plain) << c.what;
        }
    }
}

// No DocInfo stream is kept here, so the records are built from the model's tables and must be
// readable by the parser.
TEST(Hwp5Writer, RoundTripOfTheModelTables) {
    model::HwpDocument doc = small_document(2, true);
    model::CharShape cs;
    cs.base_size = 1000;
    doc.doc_info.char_shapes.push_back(cs);
    auto file = serialize_hwp5(doc);
    ASSERT_TRUE(file);
    auto back = parser::parse_hwp5(file->bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sections.size(), 2u);
    // The test never sets this field; the count comes from the two sections in the model.
    EXPECT_EQ(back->doc_properties.section_count, 2);
    EXPECT_EQ(back->doc_info.char_shapes.size(), 1u);
    EXPECT_EQ(back->header.version, (model::HwpVersion{5, 1, 0, 1}));
    EXPECT_TRUE(back->header.compressed);
}

}  // namespace
}  // namespace drel::serializer

namespace drel::serializer {
namespace {

// Passes its own deflate step to the writer, since a real encoder cannot easily be made to fail on
// demand.
TEST(Hwp5Writer, DeflateFailuresFailTheSave) {
    // Fails on whatever input it gets, so the first stream the writer tries to deflate ends the
    // save.
    const DeflateStep failing = [](std::span<const uint8_t>) -> std::expected<Buffer, SerializeError> {
        return std::unexpected(SerializeError::compression("no room"));
    };
    // A compressed document fails at its DocInfo, with the encoder's text.
    model::HwpDocument doc = small_document(1, true);
    auto file = serialize_hwp5(doc, failing);
    ASSERT_FALSE(file);
    // The formatted text is a fixed Korean prefix, meaning "compression failed", followed by the
    // encoder's own words.
    EXPECT_EQ(fmt_serialize_error(file.error()), "압축 실패: no room");
    // An item to deflate in an uncompressed document fails naming the item
    // instead of being stored raw under an entry that says compressed.
    doc = small_document(1, false);
    // Mode 1 asks for deflate although the document is plain. DocInfo and the sections are then
    // not deflated, so the item is the first thing to reach the failing step.
    add_entry(doc, model::BinDataType::Embedding, 1, "png", 1);
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(1, {1, 2, 3}, "png"));
    file = serialize_hwp5(doc, failing);
    ASSERT_FALSE(file);
    // The kind stays Compression, and the detail gains the item's name in front of the encoder's
    // text.
    EXPECT_EQ(file.error().kind, SerializeError::Kind::Compression);
    EXPECT_EQ(file.error().detail, "BinData BIN0001.png: no room");
}

// Sets kept BinData streams beside an item of the model, one clashing with its name and one not.
TEST(Hwp5Writer, KeptBinDataStreamsGiveWayToItems) {
    model::HwpDocument doc = small_document();
    add_entry(doc, model::BinDataType::Embedding, 1, "png", 2);
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(1, {1, 2, 3}, "png"));
    // Streams no entry named when the file was read.
    doc.extra_streams.push_back({"/BinData/bin0001.PNG", model::make_shared_bytes({9})});
    // No item claims this name, so the stream must survive the save.
    doc.extra_streams.push_back({"/BinData/BIN0002.jpg", model::make_shared_bytes({8})});
    auto file = serialize_hwp5(doc);
    ASSERT_TRUE(file);
    // The kept stream differs from the item's name in letter case alone, and compound file names
    // are matched without regard to case, so the two cannot both be written. Here the item wins,
    // the reverse of a kept stream at a preview path.
    EXPECT_EQ(stream(file->bytes, "/BinData/BIN0001.png"), (Bytes{1, 2, 3}));
    EXPECT_EQ(stream(file->bytes, "/BinData/BIN0002.jpg"), (Bytes{8}));
}

}  // namespace
}  // namespace drel::serializer
