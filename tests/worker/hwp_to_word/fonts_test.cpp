// The font table pass, on an HWPX package built here whose faces embed a
// regular and a bold font of the system's font packages.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "docx/write/docx_writer.h"
#include "document_core/hwp5_export.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "support/ir_builder.h"
#include "word/doc/json.h"
#include "support/temp_dir.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

const std::filesystem::path kRegular = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
const std::filesystem::path kBold = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string side_text(const doc::WordDocument& d, const std::string& key) {
    auto it = d.side_data.find(key);
    if (it == d.side_data.end() || !it->second) return {};
    return std::string(it->second->begin(), it->second->end());
}

model::FontFace embedded_face(std::string name, uint16_t bin_id) {
    model::FontFace f;
    f.name = std::move(name);
    f.is_embedded = true;
    f.embedded_bin_id = bin_id;
    return f;
}

// An HWPX package: the bold face listed before the regular one (the Hangul
// list comes first), both under one name, and faces whose names test the
// order and the escaping of the font table.
std::vector<uint8_t> font_package(const std::vector<uint8_t>& regular, const std::vector<uint8_t>& bold) {
    auto blank = drel::parser::parse_document(drel::core::blank_document_bytes());
    EXPECT_TRUE(blank);
    model::HwpDocument d = std::move(*blank);
    for (uint16_t id : {uint16_t{1}, uint16_t{2}}) {
        model::BinDataEntry e;
        e.id = id;
        e.data_type = model::BinDataType::Embedding;
        e.extension = "ttf";
        d.doc_info.bin_data_list.push_back(e);
        d.bin_data_contents.push_back(model::BinDataContent::in_memory(id, id == 1 ? regular : bold, "ttf"));
    }
    auto& faces = d.doc_info.font_faces;
    faces.resize(7);
    faces[0].push_back(embedded_face("Carlito", 2));
    faces[1].push_back(embedded_face("Carlito", 1));
    model::FontFace quoted;
    quoted.name = "A&B \"C\" 'D'";
    quoted.type_info = std::array<uint8_t, 10>{2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    faces[1].push_back(quoted);
    model::FontFace hangul;
    hangul.name = "함초롬바탕";
    faces[2].push_back(hangul);
    d.doc_info.modified = true;
    d.doc_info.raw_stream.reset();
    auto written = drel::serializer::hwpx::serialize_hwpx(d);
    EXPECT_TRUE(written) << (written ? "" : "the package could not be written");
    return written ? written->bytes : std::vector<uint8_t>{};
}

TEST(Fonts, EmbeddedFontsFromAnHwpxPackage) {
    if (!std::filesystem::exists(kRegular) || !std::filesystem::exists(kBold)) GTEST_SKIP() << "fonts-crosextra-carlito";
    const auto regular = read_file(kRegular);
    const auto bold = read_file(kBold);
    const auto package = font_package(regular, bold);
    ASSERT_FALSE(package.empty());
    auto hwp = drel::parser::parse_document(package);
    ASSERT_TRUE(hwp);
    worker::ExportReport report;
    auto word = convert_hwp_to_word(*hwp, report);
    ASSERT_TRUE(word) << word.error();

    const std::string table = side_text(*word, "word/fontTable.xml");
    ASSERT_FALSE(table.empty());
    // Names in byte order: ASCII before Hangul, escaped.
    std::vector<std::string> names;
    const std::regex name_re("<w:font w:name=\"([^\"]*)\">");
    for (std::sregex_iterator it(table.begin(), table.end(), name_re), end; it != end; ++it) names.push_back((*it)[1]);
    ASSERT_GE(names.size(), 3u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "A&amp;B &quot;C&quot; 'D'"), names.end());
    // The PANOSE value of the type information as read back.
    const model::FontFace* face = nullptr;
    for (const auto& f : hwp->doc_info.font_faces[1])
        if (f.name.starts_with("A&B")) face = &f;
    ASSERT_TRUE(face && face->type_info);
    EXPECT_NE(table.find("<w:font w:name=\"A&amp;B &quot;C&quot; 'D'\"><w:panose1 w:val=\"" + panose_hex(*face->type_info) +
                         "\"/></w:font>"),
              std::string::npos);

    // One font element holding embedRegular, then embedBold.
    const std::regex embed_re("<w:embed(Regular|Bold|Italic|BoldItalic) r:id=\"(font[0-9]+)\" w:fontKey=\"\\{([0-9a-f-]{36})\\}\"/>");
    std::vector<std::string> styles;
    for (std::sregex_iterator it(table.begin(), table.end(), embed_re), end; it != end; ++it) {
        const std::string style = (*it)[1], rid = (*it)[2], guid = (*it)[3];
        styles.push_back(style);
        std::string digits;
        for (char c : guid)
            if (c != '-') digits.push_back(c);
        ASSERT_EQ(digits.size(), 32u);
        const auto& original = style == "Bold" ? bold : regular;
        const std::string digest =
            tressel::doc::sha256_hex(std::string_view(reinterpret_cast<const char*>(original.data()), original.size()));
        EXPECT_TRUE(digest.starts_with(digits)) << style;
        // The key is the GUID's bytes from the last to the first.
        const std::string part = side_text(*word, "word/fonts/" + rid + ".odttf");
        ASSERT_EQ(part.size(), original.size());
        std::vector<uint8_t> plain(part.begin(), part.end());
        for (size_t i = 0; i < 32; ++i) {
            const size_t k = 15 - (i % 16);
            plain[i] ^= static_cast<uint8_t>(std::stoi(digits.substr(2 * k, 2), nullptr, 16));
        }
        EXPECT_EQ(plain, original) << style;
    }
    EXPECT_EQ(styles, (std::vector<std::string>{"Regular", "Bold"}));

    // Part lines first, the relationship lines after them.
    const std::string manifest = side_text(*word, "tressel:embedded.parts");
    const size_t last_p = manifest.rfind("\nP\t");
    const size_t first_r = manifest.find("R\tword/fontTable.xml\t");
    ASSERT_NE(first_r, std::string::npos);
    EXPECT_LT(last_p, first_r);
    EXPECT_TRUE(manifest.starts_with("P\tword/fontTable.xml\t"));

    // The written package, read by python's zipfile: the font parts as kept, each reached from the font table
    // with its content type.
    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    const auto path = ::drel::testing::temp_root() / ("fonts-" + std::to_string(::getpid()) + ".docx");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(docx->data()),
                                                static_cast<std::streamsize>(docx->size()));
    const std::string script =
        "import sys, zipfile, hashlib, re\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "rels = z.read('word/_rels/fontTable.xml.rels').decode()\n"
        "types = z.read('[Content_Types].xml').decode()\n"
        "for rid, target in sorted(re.findall(r'Id=\"(font[0-9]+)\"[^>]*Target=\"([^\"]+)\"', rels)):\n"
        "    name = 'word/' + target\n"
        "    typed = 'obfuscatedFont' in types\n"
        "    print(rid, name, hashlib.sha256(z.read(name)).hexdigest(), typed)\n";
    FILE* p = ::popen(("/usr/bin/python3 -c \"$(cat <<'PY'\n" + script + "PY\n)\" '" + path.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[1024];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    std::filesystem::remove(path);
    size_t lines = 0;
    for (const auto& [key, bytes] : word->side_data) {
        if (!key.starts_with("word/fonts/")) continue;
        ++lines;
        const std::string digest =
            tressel::doc::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        const std::string rid = key.substr(11, key.size() - 11 - 6);
        EXPECT_NE(out.find(rid + " " + key + " " + digest + " True"), std::string::npos) << out;
    }
    EXPECT_EQ(lines, 2u);
}

TEST(Fonts, TableWithoutEmbedding) {
    {
        // No faces at all: no font table, the manifest untouched.
        model::HwpDocument hwp = small_document();
        hwp.doc_info.font_faces.clear();
        Fixture fx(hwp);
        ASSERT_TRUE(convert_fonts_to_word(fx.ctx));
        EXPECT_FALSE(fx.ctx.document.side_data.contains("word/fontTable.xml"));
        EXPECT_FALSE(fx.ctx.document.side_data.contains("tressel:embedded.parts"));
    }
    model::HwpDocument hwp = small_document();
    hwp.doc_info.font_faces[0][0].name = "Same";
    hwp.doc_info.font_faces[0][0].default_name = std::string("First");
    hwp.doc_info.font_faces[1][0].name = "Same";
    hwp.doc_info.font_faces[1][0].default_name = std::string("Second");
    hwp.doc_info.font_faces[2][0].name = "Ctl\x01name\xEF\xBF\xBE";
    hwp.doc_info.font_faces[3][0].embedded_bin_id = 9;
    Fixture fx(hwp);
    auto r = convert_fonts_to_word(fx.ctx);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "MISSING_EMBEDDED_FONT");
    hwp.doc_info.font_faces[3][0].embedded_bin_id.reset();
    hwp.bin_data_contents.push_back(model::BinDataContent::in_memory(3, {1, 2, 3}, "ttf"));
    hwp.doc_info.font_faces[4][0].embedded_bin_id = 3;
    Fixture fy(hwp);
    r = convert_fonts_to_word(fy.ctx);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "INVALID_EMBEDDED_FONT");
    hwp.doc_info.font_faces[4][0].embedded_bin_id.reset();
    Fixture fz(hwp);
    fz.ctx.document.side_data["tressel:embedded.parts"] =
        std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'P', '\t', 'x', '\t', 't', '\n'});
    ASSERT_TRUE(convert_fonts_to_word(fz.ctx));
    const std::string table = side_text(fz.ctx.document, "word/fontTable.xml");
    EXPECT_NE(table.find("<w:font w:name=\"Same\"><w:altName w:val=\"First\"/></w:font>"), std::string::npos);
    EXPECT_EQ(table.find("Second"), std::string::npos);
    // A control character has no place in XML: left out of the name.
    EXPECT_NE(table.find("<w:font w:name=\"Ctlname\">"), std::string::npos);
    EXPECT_TRUE(side_text(fz.ctx.document, "tressel:embedded.parts").starts_with("P\tx\tt\nP\tword/fontTable.xml\t"));
}

TEST(Fonts, HftFacesAreMarkedNotTrueType) {
    // Text measurement substitutes an HFT face by its type, so the font
    // table says which faces are not TrueType; the mark follows the
    // alternate name and the PANOSE value, as the schema orders them.
    model::HwpDocument hwp = small_document();
    auto& hft = hwp.doc_info.font_faces[0][0];
    hft.name = "HCI Poppy";
    hft.font_type = 2;
    hft.default_name = std::string("Alt");
    hft.type_info = std::array<uint8_t, 10>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto& ttf = hwp.doc_info.font_faces[1][0];
    ttf.name = "Batang";
    ttf.font_type = 1;
    // The first face of a name gives its element, but a face that a later
    // language list holds as an HFT face is marked all the same (it was
    // once left TrueType, and its text measured by another rule on the way
    // back); the mark is written once.
    auto& first = hwp.doc_info.font_faces[2][0];
    first.name = "한양신명조";
    first.font_type = 1;
    first.type_info = std::array<uint8_t, 10>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    hwp.doc_info.font_faces[3][0] = first;
    hwp.doc_info.font_faces[3][0].font_type = 2;
    hwp.doc_info.font_faces[4][0] = hwp.doc_info.font_faces[3][0];
    Fixture fx(hwp);
    ASSERT_TRUE(convert_fonts_to_word(fx.ctx));
    const std::string table = side_text(fx.ctx.document, "word/fontTable.xml");
    EXPECT_NE(table.find("<w:font w:name=\"HCI Poppy\"><w:altName w:val=\"Alt\"/>"
                         "<w:panose1 w:val=\"01000000000000000000\"/><w:notTrueType/></w:font>"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<w:font w:name=\"Batang\"></w:font>"), std::string::npos) << table;
    EXPECT_NE(table.find("<w:font w:name=\"한양신명조\"><w:panose1 w:val=\"01000000000000000000\"/>"
                         "<w:notTrueType/></w:font>"),
              std::string::npos)
        << table;
}

TEST(Fonts, Escaping) {
    EXPECT_EQ(escape_xml_attr("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(escape_xml_attr("x\x1Fy\tz"), "xy\tz");
    EXPECT_EQ(panose_hex(std::vector<uint8_t>{0x02, 0x0B, 0x06, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04}),
              "020B0604020202020204");
}

}  // namespace
}  // namespace mirn::hwp_to_word
