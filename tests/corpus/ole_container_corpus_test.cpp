// Embedded OLE objects of the real documents: every OLE drawing object's
// storage opens and yields something usable (chart XML, a preview picture,
// a native image or its contents).
#include <iostream>

#include "corpus/corpus.h"
#include "model/model.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "parser/ole_container.h"

namespace drel::testing {
namespace {

// Walks groups depth first and appends to ids without clearing it or dropping repeats, so an
// object nested in groups within groups is still found and two objects sharing one item give two
// entries.
void collect_ole(const model::ShapeObject& s, std::vector<uint32_t>& ids) {
    if (const auto* o = s.get_if<model::OleShape>()) ids.push_back(o->bin_data_id);
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const auto& child : g->children) collect_ole(child, ids);
}

TEST(OleContainerCorpus, OleObjectsYieldContents) {
    DREL_REQUIRE_CORPUS();
    size_t objects = 0;
    expect_corpus_clean({"hwp5"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        ::testing::internal::CaptureStderr();
        // The parser's stderr output is captured and dropped. The capture has to end before the
        // early return below, as GoogleTest allows just one stderr capture at a time.
        auto doc = parser::parse_hwp5(bytes);
        (void)::testing::internal::GetCapturedStderr();
        if (!doc) return {};  // encrypted and distribution documents
        std::vector<uint32_t> ids;
        model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
            for (const auto& c : p.controls)
                if (const auto* s = c.shape()) collect_ole(*s, ids);
        });
        std::string failures;
        for (uint32_t id : ids) {
            // Counted before the lookup, so an object that fails still counts towards the final
            // check.
            ++objects;
            const auto* item = doc->find_bin_data(static_cast<uint16_t>(id));
            if (!item) {
                // Failures add up rather than returning at once, so one run names each bad item of
                // the document.
                failures += "no BinData item " + std::to_string(id) + "; ";
                continue;
            }
            auto data = item->bin_data_bytes_limited(model::kBinDataReadLimit);
            // Data that can't be read and a storage with nothing usable both end as nullopt and
            // share one message.
            auto contents = data ? parser::read_ole_chart(*data) : std::nullopt;
            if (!contents) {
                failures += "nothing usable in item " + std::to_string(id) + "; ";
                continue;
            }
            std::cout << "[ ole ] " << path.filename().string() << " item " << id << ":"
                      << (contents->chart_xml ? " chart" : "") << (contents->preview_emf ? " emf" : "")
                      << (contents->native_image ? " image" : "") << (contents->contents ? " contents" : "") << "\n";
        }
        return failures;
    });
    // Without this, a corpus with no OLE objects would pass with nothing tested.
    EXPECT_GT(objects, 0u) << "no OLE object in the corpus";
}

}  // namespace
}  // namespace drel::testing
