// Word list speed:
//   1. format_list_number over every format and a spread of values
//      (target: at least 5 million calls per second);
//   2. next_list_label over 1,000,000 numbered paragraphs spread over
//      100,000 instances of 1,000 definitions (target: under 1 s), once in
//      runs of ten paragraphs per instance, once with every paragraph's
//      instance drawn at random (memory bound);
//   3. the same walk over a container of 500,000 instances, one paragraph
//      each, and 100,000 add_list_definition calls on it (a linear id scan
//      per paragraph or per addition would take minutes here).
//   build/bench/bench_word_lists [rounds]
// Reports thread CPU time (the machine may be shared).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench_support.h"
#include "word/doc/enums.h"
#include "word/doc/list_counter.h"
#include "word/doc/list_format.h"

namespace {

using namespace tressel::doc;

WordNumbering make_numbering(uint32_t definitions, uint32_t instances) {
    WordNumbering n;
    for (uint32_t a = 0; a < definitions; ++a) {
        AbstractNum abs{a};
        for (uint8_t l = 0; l < 9; ++l) {
            ListLevel level;
            level.text = l == 0 ? "%1." : "%1.%2.%3)";
            level.fmt = static_cast<NumFmt>((a + l) % enum_count<NumFmt>());
            abs.levels.push_back(level);
        }
        n.abstract_nums.push_back(std::move(abs));
    }
    // Instance ids in scattered order, so lookups cannot rely on positions.
    std::mt19937 rng(11);
    for (uint32_t i = 0; i < instances; ++i) {
        NumInstance inst{1 + (i * 7919u) % instances, i % definitions};
        if (rng() % 10 == 0) inst.start_overrides.push_back(StartOverride{static_cast<uint8_t>(rng() % 3), 5});
        n.nums.push_back(std::move(inst));
    }
    return n;
}

// Paragraphs in runs of ten per instance (a list's items stand together),
// the instances of successive runs drawn at random; or every paragraph's
// instance drawn at random when `scattered`.
double walk(const WordNumbering& n, uint32_t paragraphs, uint32_t instances, bool scattered, size_t& bytes) {
    std::mt19937 rng(3);
    ListCounterState state;
    uint32_t num = 1;
    const double t0 = drel::bench::thread_cpu_seconds();
    for (uint32_t p = 0; p < paragraphs; ++p) {
        if (scattered || p % 10 == 0) num = 1 + rng() % instances;
        if (auto label = next_list_label(state, n, num, static_cast<uint8_t>(rng() % 3))) bytes += label->text.size();
    }
    return drel::bench::thread_cpu_seconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    for (int round = 0; round < rounds; ++round) {
        size_t bytes = 0;
        const uint32_t calls = 5'000'000;
        const double t0 = drel::bench::thread_cpu_seconds();
        for (uint32_t i = 0; i < calls; ++i) {
            const auto fmt = static_cast<NumFmt>(i % enum_count<NumFmt>());
            bytes += format_list_number(fmt, (i * 2654435761u) % 5000).size();
        }
        const double t_fmt = drel::bench::thread_cpu_seconds() - t0;

        const WordNumbering lists = make_numbering(1000, 100'000);
        const double t_walk = walk(lists, 1'000'000, 100'000, false, bytes);
        const double t_scattered = walk(lists, 1'000'000, 100'000, true, bytes);

        WordNumbering big = make_numbering(1000, 500'000);
        const double t_big = walk(big, 500'000, 500'000, true, bytes);
        const double t1 = drel::bench::thread_cpu_seconds();
        for (int i = 0; i < 100'000; ++i) (void)add_list_definition(big, std::nullopt, {default_list_level()});
        const double t_add = drel::bench::thread_cpu_seconds() - t1;

        std::printf("round %d: format %.2f M calls/s | 1M paragraphs over 100k instances: in runs %.3f s, "
                    "scattered %.3f s | 500k over 500k scattered %.3f s | 100k additions %.3f s | %zu bytes\n",
                    round, calls / t_fmt / 1e6, t_walk, t_scattered, t_big, t_add, bytes);
    }
    return 0;
}
