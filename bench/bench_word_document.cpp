// Word document walks:
//   1. count_story_words over 20,000 numbered paragraphs in 200 tables
//      (target: under 50 ms), the numbering half direct, half through the
//      paragraph style;
//   2. collect_field_spans over 100,000 fields, a tenth of them nested
//      (target: under 50 ms).
//   build/bench/bench_word_document [rounds]
// Reports thread CPU time (the machine may be shared).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "word/doc/document.h"
#include "word/doc/fields.h"
#include "word/doc/spans.h"

namespace {

using namespace tressel::doc;

// Marks the place of an inline object in the text. field_blocks adds one mark per entry in
// p.objects, in the same order.
const std::string kObj = "\xEF\xBF\xBC";

// Builds 200 tables of 10 x 10 cells with one paragraph each, 20,000 in all, sharing one list
// definition.
WordDocument numbered_document() {
    WordDocument d = new_word_document();
    ListLevel level = default_list_level();
    const uint32_t num = *add_list_definition(d.numbering, std::nullopt, {level});
    tressel::docx::WordStyle style;
    style.id = "Numbered";
    style.based_on = "Normal";
    style.para.edit().numbering = NumRef{num, 0};
    d.styles.upsert(style);
    // Drops whatever body the new document starts with, so only the tables are counted.
    d.body.clear();
    for (int t = 0; t < 200; ++t) {
        Table table;
        for (int r = 0; r < 10; ++r) {
            Row row;
            for (int c = 0; c < 10; ++c) {
                Paragraph p = paragraph_from_text("Item text with a few words, 3.5 and more", {});
                // Even columns carry the numbering themselves and odd columns get it through the
                // style, 10,000 paragraphs each way. Both refer to the same list and level.
                if (c % 2 == 0)
                    p.props.numbering = NumRef{num, 0};
                else
                    p.props.style = "Numbered";
                Cell cell;
                cell.blocks.push_back(make_block(std::move(p)));
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        d.body.push_back(make_block(std::move(table)));
    }
    return d;
}

// Each of the 10,000 paragraphs gets ten fields: eight plain ones and one pair with a field inside
// another.
BlockList field_blocks() {
    BlockList blocks;
    for (int i = 0; i < 10'000; ++i) {
        Paragraph p = new_paragraph();
        for (int f = 0; f < 10; ++f) {
            if (f == 5) {
                // Two starts, the inner text, then two ends. The objects follow in that order, so
                // the first end closes PAGE and the second closes IF.
                p.text += kObj + kObj + "inner" + kObj + kObj;
                p.objects.push_back(InlineObject{obj::FieldStart{" IF ", false, false}});
                p.objects.push_back(InlineObject{obj::FieldStart{" PAGE ", false, false}});
                p.objects.push_back(InlineObject{obj::FieldEnd{}});
                p.objects.push_back(InlineObject{obj::FieldEnd{}});
                // This pass made two fields, so f advances twice, from 5 to 7, and the paragraph
                // still ends with ten.
                ++f;
                continue;
            }
            p.text += kObj + "result " + kObj;
            p.objects.push_back(InlineObject{obj::FieldStart{" REF bookmark ", false, false}});
            p.objects.push_back(InlineObject{obj::FieldEnd{}});
        }
        // Added once the text is complete, because the run's length must span all of it. Lengths
        // are in bytes: the fields add 8 * 13 + 17 = 121, each mark taking 3.
        p.runs.push_back(Run{p.text.size(), CharProps{}});
        blocks.push_back(make_block(std::move(p)));
    }
    return blocks;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    // Both inputs are built once, outside the timed stretches, and every round walks the same
    // data.
    const WordDocument numbered = numbered_document();
    const BlockList fields = field_blocks();
    for (int round = 0; round < rounds; ++round) {
        const double t0 = drel::bench::thread_cpu_seconds();
        const size_t words = story_word_count(numbered, StoryId::body());
        const double t_words = drel::bench::thread_cpu_seconds() - t0;

        const double t1 = drel::bench::thread_cpu_seconds();
        const FieldMarkerScan scan = collect_field_spans(StoryId::body(), fields);
        const double t_fields = drel::bench::thread_cpu_seconds() - t1;

        // Printing comes after both timings. Starts and ends balance in the input, so a count of
        // unmatched markers other than zero points to a change in the scan or in field_blocks.
        std::printf("round %d: 20,000 numbered paragraphs %.1f ms (%zu words) | 100,000 fields %.1f ms (%zu spans, "
                    "%zu unmatched)\n",
                    round, t_words * 1e3, words, t_fields * 1e3, scan.spans.size(), scan.unmatched.size());
    }
    return 0;
}
