// Word model JSON speed: a body of 10,000 paragraphs with runs and properties,
// plus tables, converted to the value tree, written as compact text and hashed.
//   build/bench/bench_word_json [rounds]
// Reports MB of text per second of thread CPU time (the machine may be shared).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "word/doc/serialize.h"

namespace {

using namespace tressel::doc;

// Yields 10,000 body paragraphs and 100 tables of 4 x 3 cells, so 10,100 blocks at the top level.
BlockList make_body() {
    BlockList body;
    for (int i = 0; i < 10000; ++i) {
        Paragraph p;
        // The quotes and the tab need escaping in JSON, and the Hangul adds multi-byte characters,
        // so the writer meets more than plain ASCII.
        p.text = "Paragraph " + std::to_string(i) + " holds some \"quoted\" text, 한글 문장, and a tab\there.";
        // Lengths are in bytes. The last run takes the remainder so the three add up to the text:
        // for i = 0 the text has 68 bytes, split 22, 22 and 24.
        uint64_t third = p.text.size() / 3;
        for (int r = 0; r < 3; ++r) {
            CharProps props;
            props.size = 10.5f + static_cast<float>(r);
            if (r == 1) {
                props.bold = true;
                // The cast keeps the low 8 bits, so the blue value repeats every 256 paragraphs: i
                // = 300 gives 44.
                props.color = Rgb{255, 0, static_cast<uint8_t>(i)};
                props.font = "Malgun Gothic";
            }
            if (r == 2) props.lang = "ko-KR";
            p.runs.push_back(tressel::doc::Run{r < 2 ? third : p.text.size() - 2 * third, std::move(props)});
        }
        p.props.style = "BodyText";
        p.props.space_after = 8;
        p.props.line_spacing = LineSpacing{LineSpacing::Rule::Multiple, 1.15f};
        if (i % 10 == 0) p.props.tabs = std::vector<TabStop>{TabStop{72, TabAlign::Right, TabLeader::Dot}};
        p.mark.size = 10.5f;
        body.push_back(make_block(std::move(p)));
        // A table follows paragraphs 99, 199 and so on up to 9999.
        if (i % 100 == 99) {
            Table t;
            t.grid = {100, 200, 150};
            t.props.style = "TableGrid";
            // Borders must hold a value before its top edge can be set through the arrow.
            t.props.borders = Borders{};
            t.props.borders->top = Border{BorderStyle::Single, 0.5f, false, Rgb{0, 0, 0}, 0};
            for (int r = 0; r < 4; ++r) {
                Row row;
                for (int c = 0; c < 3; ++c) {
                    Cell cell;
                    cell.props.width = t.grid[static_cast<size_t>(c)];
                    Paragraph cp;
                    cp.text = "cell " + std::to_string(r) + "," + std::to_string(c);
                    cp.runs.push_back(tressel::doc::Run{cp.text.size(), {}});
                    cell.blocks.push_back(make_block(std::move(cp)));
                    row.cells.push_back(std::move(cell));
                }
                t.rows.push_back(std::move(row));
            }
            body.push_back(make_block(std::move(t)));
        }
    }
    return body;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // atoi gives 0 for text that is not a number; without this bound no round would run and the
    // rates would divide zero by zero.
    if (rounds < 1) rounds = 1;
    BlockList body = make_body();
    double tree_s = 0, text_s = 0, hash_s = 0;
    size_t bytes = 0;
    std::string digest;
    std::string text;  // one buffer for every round, as a worker writing many values would keep
    for (int i = 0; i < rounds; ++i) {
        double t0 = drel::bench::thread_cpu_seconds();
        // The tree is made anew each round and destroyed after t3 is read, so the cost of freeing
        // it falls in none of the three times.
        Json tree = serialize_block_list(body);
        double t1 = drel::bench::thread_cpu_seconds();
        // Clearing leaves the buffer's capacity in place, so mainly the first round pays for its
        // growth.
        text.clear();
        write_json(text, tree);
        double t2 = drel::bench::thread_cpu_seconds();
        // The body does not change, so each round should give the same digest; its first 16
        // characters are printed, which lets the output of two builds be compared.
        digest = sha256_hex(text);
        double t3 = drel::bench::thread_cpu_seconds();
        tree_s += t1 - t0;
        text_s += t2 - t1;
        hash_s += t3 - t2;
        bytes = text.size();
    }
    // The size of the JSON text is the yardstick for all three steps, tree building included. The
    // combined rate is therefore below each single one: 100, 200 and 400 MB/s together make about
    // 57.
    double mb = static_cast<double>(bytes) * rounds / 1e6;
    double total = tree_s + text_s + hash_s;
    std::printf("text %.2f MB per round, %d rounds, digest %.16s...\n", static_cast<double>(bytes) / 1e6, rounds,
                digest.c_str());
    std::printf("tree %.1f MB/s, text %.1f MB/s, hash %.1f MB/s; all three %.1f MB/s (CPU time)\n", mb / tree_s,
                mb / text_s, mb / hash_s, mb / total);
    return 0;
}
