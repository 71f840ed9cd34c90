// The corpus is there and every file can be read whole.
#include "corpus/corpus.h"

namespace drel::testing {

TEST(Corpus, EveryFileReadable) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3", "docx"}, [](const std::filesystem::path& p) {
        auto bytes = read_file(p);
        return bytes.empty() ? std::string("empty or unreadable") : std::string();
    });
}

}  // namespace drel::testing
