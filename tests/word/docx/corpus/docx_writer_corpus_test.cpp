// Every DOCX of the corpus read, written, checked (unzip -t, every XML part
// well formed, python-docx opens it), read again and compared with the first
// read through the model's JSON, less exactly what the write report names;
// then written again, which must give the same bytes. Skipped while no DOCX
// reader is linked (tools/docx_roundtrip_read.cpp).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/write/docx_writer.h"
#include "docx_roundtrip_read.h"
#include "platform/xml_wellformed.h"
#include "word/doc/json.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

fs::path docx_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

// The object kinds a report entry stands for.
std::set<size_t> reported_object_kinds(const WriteReport& r) {
    std::set<size_t> kinds;
    for (const auto& e : r.entries) {
        if (e.kind == "picture") kinds.insert(1);
        if (e.kind == "graphic frame") kinds.insert(2);
        if (e.kind == "shape") kinds.insert(3);
        if (e.kind == "group") kinds.insert(4);
    }
    return kinds;
}

// Removes the objects of the given kinds (with their placeholders) from every paragraph.
void strip_objects(doc::BlockList& blocks, const std::set<size_t>& kinds, int depth = 0) {
    if (kinds.empty() || depth > 32) return;
    for (auto& ref : blocks) {
        if (!ref) continue;
        doc::Block& b = doc::make_unique_block(ref);
        if (auto* t = std::get_if<doc::Table>(&b.v)) {
            for (auto& row : t->rows)
                for (auto& cell : row.cells) strip_objects(cell.blocks, kinds, depth + 1);
            continue;
        }
        auto& p = std::get<doc::Paragraph>(b.v);
        const auto offsets = doc::object_placeholder_offsets(p.text);
        for (size_t i = offsets.size(); i-- > 0;)
            if (i < p.objects.size() && kinds.contains(p.objects[i].v.index()))
                (void)doc::para_delete_range(p, offsets[i], offsets[i] + 3);
    }
}

doc::Json comparable(doc::WordDocument d, const std::set<size_t>& kinds) {
    strip_objects(d.body, kinds);
    for (auto& [id, part] : d.parts) strip_objects(part.blocks, kinds);
    doc::Json j = doc::serialize_word_document(d);
    j.erase("side_data");
    return j;
}

TEST(DocxWriterCorpus, ReadWriteReadKeepsTheModel) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no corpus";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const fs::path tmp = fs::temp_directory_path() / ("docx_writer_corpus_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    size_t checked = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        auto first = drel::tools::read_docx_for_roundtrip(bytes);
        if (!first) {
            if (first.error() == "no DOCX reader is linked") GTEST_SKIP() << first.error();
            ADD_FAILURE() << "read: " << first.error();
            continue;
        }
        auto written = write_docx_with_report(first->document);
        ASSERT_TRUE(written) << fmt_docx_error(written.error());
        auto parts = open_package(written->bytes);
        ASSERT_TRUE(parts);
        for (const auto& [name, data] : *parts)
            if (name.ends_with(".xml") || name.ends_with(".rels"))
                EXPECT_TRUE(drel::platform::xml_check_well_formed(
                    std::string_view(reinterpret_cast<const char*>(data->data()), data->size())))
                    << name;
        const fs::path out = tmp / path.filename();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->bytes.data()), static_cast<std::streamsize>(written->bytes.size()));
        EXPECT_EQ(std::system(("unzip -tq '" + out.string() + "' >/dev/null").c_str()), 0);
        EXPECT_EQ(std::system(("/usr/bin/python3 -c 'import docx,sys; docx.Document(sys.argv[1])' '" + out.string() + "'").c_str()), 0);
        auto second = drel::tools::read_docx_for_roundtrip(written->bytes);
        ASSERT_TRUE(second) << second.error();
        const auto kinds = reported_object_kinds(written->report);
        EXPECT_EQ(doc::to_json_text(comparable(first->document, kinds)), doc::to_json_text(comparable(second->document, {})));
        EXPECT_TRUE(first->document.styles == second->document.styles);
        EXPECT_TRUE(first->document.numbering == second->document.numbering);
        auto again = write_docx(second->document);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, written->bytes);
        ++checked;
    }
    fs::remove_all(tmp);
    EXPECT_EQ(checked, files.size());
}

}  // namespace
}  // namespace tressel::docx
