// Word paragraph edit speed: 10,000 mixed edits (insert text, insert object,
// delete, format, split and rejoin) on a 100 KB paragraph of 2,000 runs.
//   build/bench/bench_word_paragraph [rounds]
// Reports thread CPU time per round (the machine may be shared); the target
// is well under one second.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench_support.h"
#include "word/doc/paragraph.h"

namespace {

using namespace tressel::doc;

Paragraph make_paragraph() {
    Paragraph p = new_paragraph();
    const std::string piece = "Some text, 한글 문장 ";  // multi-byte on purpose
    while (p.text.size() < 100 * 1024) p.text += piece;
    const uint64_t per_run = p.text.size() / 2000;
    for (int i = 0; i < 2000; ++i) {
        tressel::doc::Run r{per_run, {}};
        r.props.modify([i](CharProps& c) { c.size = static_cast<float>(8 + i % 7); });
        p.runs.push_back(std::move(r));
    }
    para_normalize_runs(p);
    return p;
}

// A character boundary at or after a random offset.
uint64_t boundary(const Paragraph& p, std::mt19937& rng) {
    uint64_t o = p.text.empty() ? 0 : rng() % (p.text.size() + 1);
    while (!is_char_boundary(p.text, o)) ++o;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    for (int round = 0; round < rounds; ++round) {
        Paragraph p = make_paragraph();
        std::mt19937 rng(7);
        const double t0 = drel::bench::thread_cpu_seconds();
        for (int i = 0; i < 10000; ++i) {
            uint64_t a = boundary(p, rng), b = boundary(p, rng);
            CharProps props;
            props.bold = (i & 1) != 0;
            switch (i % 5) {
                case 0: (void)para_insert_text(p, a, "inserted 글", props); break;
                case 1: (void)para_insert_object(p, a, InlineObject{obj::FieldEnd{}}, props); break;
                case 2: {
                    uint64_t e = std::min<uint64_t>(a + b % 24, p.text.size());
                    while (!is_char_boundary(p.text, e)) ++e;
                    (void)para_delete_range(p, a, e);
                    break;
                }
                case 3: {
                    uint64_t e = std::min<uint64_t>(a + b % 64, p.text.size());
                    while (!is_char_boundary(p.text, e)) ++e;
                    (void)para_format_range(p, a, e, [i](CharProps& c) { c.italic = (i & 2) != 0; });
                    break;
                }
                default: {
                    auto tail = para_split_off(p, a);
                    if (tail) para_append(p, std::move(*tail));
                }
            }
        }
        const double t1 = drel::bench::thread_cpu_seconds();
        std::printf("CharProps is %zu bytes (a run holds a %zu-byte handle); ", sizeof(CharProps), sizeof(RunProps));
        std::printf("round %d: %.3f s for 10000 edits (%zu bytes, %zu runs at the end)\n", round, t1 - t0,
                    p.text.size(), p.runs.size());
    }
    return 0;
}
