// DOCX bytes read into the word model, then the native snapshot, the
// note-mark check and the snapshot again. Checks what must hold for any
// input: the snapshot of a document is the same every time, the note-mark
// check never changes a copy that shares the document's blocks, and a
// second check changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "docx/read/reader.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"
#include "worker/roundtrip/native_snapshot.h"
#include "worker/roundtrip/note_marks.h"

namespace {

using mirn::roundtrip::build_native_snapshot;
using mirn::roundtrip::check_note_marks;
using mirn::roundtrip::native_content_equal;

void same_snapshot(const tressel::doc::WordDocument& d) {
    auto a = build_native_snapshot(d);
    auto b = build_native_snapshot(d);
    if (a.has_value() != b.has_value()) std::abort();
    if (a && (!native_content_equal(a->content, b->content) || !(a->counts == b->counts))) std::abort();
    if (!a && a.error() != b.error()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tressel::docx::ReadReport warnings;
    auto read = tressel::docx::read_docx_with_report(std::span<const uint8_t>(data, size), warnings);
    if (!read) return 0;
    tressel::doc::WordDocument& d = *read;
    same_snapshot(d);
    const tressel::doc::WordDocument copy = d;
    const std::string before = tressel::doc::to_json_text(tressel::doc::serialize_word_document(copy));
    if (check_note_marks(d)) {
        const std::string once = tressel::doc::to_json_text(tressel::doc::serialize_word_document(d));
        if (!check_note_marks(d)) std::abort();
        if (tressel::doc::to_json_text(tressel::doc::serialize_word_document(d)) != once) std::abort();
    }
    if (tressel::doc::to_json_text(tressel::doc::serialize_word_document(copy)) != before) std::abort();
    same_snapshot(d);
    return 0;
}
