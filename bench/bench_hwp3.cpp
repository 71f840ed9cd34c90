// The HWP 3 reader on generated files: a 64 MiB stored body of 200,000
// paragraphs (Hangul, Latin, tabs, a paragraph shape every 100 paragraphs),
// reported as input throughput (target: at least 50 MB/s); a 64 MiB body of
// 10,000 tables and drawings (target: at least 50 MB/s); one box of 65,535
// cells (target: under 0.5 s); and a 2 KB file whose lengths claim 256 MiB,
// reported as the peak heap of one read (target: under 20 MB).
//
//   build/bench/bench_hwp3
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "parser/hwp3/hwp3.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Generates HWP 3 files byte by byte, low byte first, and times the reader on them. Each file is
// the common head, a run of paragraphs, a list end of 43 zero bytes and a zero 32-bit word. Tables
// and drawings are built as separate byte strings and then wrapped in a paragraph, which lets one
// object be copied many times. The last case switches on the shared heap counters around a single
// read; the others take CPU time with counting off.
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    // The low half goes first, which keeps the whole value little-endian.
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// Size 250 (10 pt), font 0, ratios 100, everything else 0.
Bytes char_shape() {
    Bytes b(31, 0);
    b[0] = 250;
    for (size_t i = 9; i < 16; ++i) b[i] = 100;
    return b;
}

// The signature area, information block, summary, fonts and one style.
Bytes head() {
    // The three fixed areas take 1166 bytes; the fonts and the style are appended behind them.
    Bytes b(30 + 128 + 1008, 0);
    const char sig[] = "HWP Document File V3.00";
    std::copy(sig, sig + 23, b.begin());
    put16(b, 0);  // placeholder overwritten below
    // Cuts the vector back to 1166 bytes, dropping the two just appended, so the fonts start right
    // after the fixed areas.
    b.resize(30 + 128 + 1008);
    const uint16_t page[] = {21047, 14882, 1417, 1063, 2126, 2126};
    for (size_t i = 0; i < 6; ++i) {
        // The words start at byte 6 of the information block. The first, 21047 or 0x5237, is
        // stored as 0x37 at offset 36 and 0x52 at 37.
        b[30 + 6 + 2 * i] = static_cast<uint8_t>(page[i]);
        b[30 + 7 + 2 * i] = static_cast<uint8_t>(page[i] >> 8);
    }
    // Each of the seven lists holds a count of 1 and one 40-byte name.
    for (int lang = 0; lang < 7; ++lang) {
        put16(b, 1);
        Bytes name(40, 0);
        name[0] = 'F';
        b.insert(b.end(), name.begin(), name.end());
    }
    // One style: 20 bytes of name, 31 of character shape and 187 of paragraph shape.
    put16(b, 1);
    b.insert(b.end(), 20, 0);
    const Bytes cs = char_shape();
    b.insert(b.end(), cs.begin(), cs.end());
    b.insert(b.end(), 187, 0);
    return b;
}

// Writes a 43-byte head, the optional 187-byte paragraph shape and then the text. `slots` counts
// 16-bit units including the closing 13, so it must be at least 1; the text then takes exactly 2 *
// slots bytes.
void paragraph(Bytes& b, uint16_t slots, bool with_shape, uint32_t seed) {
    // A first byte of 0 announces a paragraph shape of its own; with 1 those 187 bytes are left
    // out.
    b.push_back(with_shape ? 0 : 1);
    put16(b, slots);
    put16(b, 0);
    b.push_back(0);
    b.push_back(0);
    put32(b, 0);
    b.push_back(0);
    const Bytes cs = char_shape();
    b.insert(b.end(), cs.begin(), cs.end());
    if (with_shape) {
        Bytes ps(187, 0);
        ps[0] = static_cast<uint8_t>(seed % 7);
        ps[6] = 160;
        b.insert(b.end(), ps.begin(), ps.end());
    }
    uint16_t s = 0;
    // Stops one slot short, which leaves room for the end code.
    while (s + 1 < slots) {
        const uint32_t r = (seed = seed * 1103515245 + 12345) >> 16;
        // A tab takes four slots, its code and six more bytes, and is written only where it fits
        // before the end code. With 146 slots the last possible start is slot 140; nearer the end
        // the same value falls through to a letter.
        if (r % 40 == 0 && s + 5 < slots) {
            put16(b, 9);
            b.insert(b.end(), 6, 0);
            s += 4;
        } else if (r % 3 == 0) {
            put16(b, static_cast<uint16_t>('a' + r % 26));
            ++s;
        } else {
            // Each step of 0x400 changes the initial consonant and keeps the rest of the syllable:
            // remainder 1 gives 0x8C61.
            put16(b, static_cast<uint16_t>(0x8861 + (r % 19) * 0x400));  // initial consonants of ga
            ++s;
        }
    }
    put16(b, 13);
}

Bytes big_file(size_t paragraphs, uint16_t slots) {
    Bytes b = head();
    // The two spare bytes per paragraph make room for the shapes: 400,000 bytes for the 200,000
    // paragraphs, against 2,000 shapes of 187 bytes, 374,000 in all.
    b.reserve(b.size() + paragraphs * (43 + 2 * slots + 2));
    for (size_t i = 0; i < paragraphs; ++i) paragraph(b, slots, i % 100 == 0, static_cast<uint32_t>(i));
    b.insert(b.end(), 43, 0);
    put32(b, 0);
    return b;
}

// Code 11 or 10 with its 8-byte head.
void code_head(Bytes& b, uint16_t code) {
    // The code stands on both sides of a 32-bit word, which makes 8 bytes or four slots.
    put16(b, code);
    put32(b, 0);
    put16(b, code);
}

// A paragraph head with a slot count of 0, which closes a paragraph list.
Bytes list_end() { return Bytes(43, 0); }

// A paragraph holding `body` (codes) and the paragraph end.
void object_paragraph(Bytes& b, const Bytes& body, uint16_t slots) {
    // `slots` covers the 8-byte code head and the end code, 4 + 1 = 5 for the objects here; the
    // records and nested text behind the code head are not counted.
    b.push_back(1);
    put16(b, slots);
    b.insert(b.end(), 9, 0);  // no lines, flags, mask, style
    const Bytes cs = char_shape();
    b.insert(b.end(), cs.begin(), cs.end());
    b.insert(b.end(), body.begin(), body.end());
    put16(b, 13);
}

// A box of `cells` cells in rows of `per_row`, each holding `text_paras`
// paragraphs of `slots` slots.
Bytes table_code(uint32_t cells, uint32_t per_row, int text_paras, uint16_t slots) {
    // The order is fixed: code head, box record, all cell records, the text list of each cell in
    // the same order, then the caption list.
    Bytes b;
    code_head(b, 10);
    Bytes rec(84, 0);
    rec[8] = 1;
    rec[42] = 0xE8;
    rec[43] = 0x03;
    // The cell count is a 16-bit field, so 65,535 cells is the most a box can state.
    rec[80] = static_cast<uint8_t>(cells);
    rec[81] = static_cast<uint8_t>(cells >> 8);
    b.insert(b.end(), rec.begin(), rec.end());
    for (uint32_t i = 0; i < cells; ++i) {
        Bytes c(27, 0);
        // Cells lie on a grid with a step of 20: with 4 per row, cell 5 is at x 20, y 20. At 256
        // per row, 65,535 cells reach only 5100 on either axis, well within 16 bits.
        const uint16_t x = static_cast<uint16_t>((i % per_row) * 20), y = static_cast<uint16_t>((i / per_row) * 20);
        c[4] = static_cast<uint8_t>(x), c[5] = static_cast<uint8_t>(x >> 8);
        c[6] = static_cast<uint8_t>(y), c[7] = static_cast<uint8_t>(y >> 8);
        // Equal to the grid step, so that neighbouring cells touch without overlapping.
        c[8] = 20, c[10] = 20;
        c[20] = c[21] = c[22] = c[23] = 1;
        b.insert(b.end(), c.begin(), c.end());
    }
    const Bytes end = list_end();
    for (uint32_t i = 0; i < cells; ++i) {
        // With `text_paras` 0 a cell consists of its list end alone.
        for (int k = 0; k < text_paras; ++k) paragraph(b, slots, false, i + k);
        b.insert(b.end(), end.begin(), end.end());
    }
    b.insert(b.end(), end.begin(), end.end());  // caption
    return b;
}

// A picture of kind 3: a container of `children` rectangles and a text box.
Bytes drawing_code(int children, uint16_t slots) {
    // Appends a 92-byte object head and its data; the head does not depend on the length of the
    // data.
    auto record = [](Bytes& d, uint16_t kind, uint16_t link, const Bytes& data) {
        Bytes r(92, 0);
        r[4] = static_cast<uint8_t>(kind);
        r[6] = static_cast<uint8_t>(link);
        r[16] = 100, r[20] = 50;
        d.insert(d.end(), r.begin(), r.end());
        d.insert(d.end(), data.begin(), data.end());
    };
    Bytes d(28, 0);
    d[0] = 24, d[8] = 1;
    // The container has link 2, each rectangle 1 and the closing text box 0, so the links describe
    // the nesting and must follow the order of the records.
    record(d, 0, 2, Bytes(8, 0));
    for (int i = 0; i < children; ++i) record(d, 2, 1, Bytes(8, 0));
    Bytes text;
    paragraph(text, slots, false, 7);
    const Bytes end = list_end();
    text.insert(text.end(), end.begin(), end.end());
    Bytes box_data;
    put32(box_data, 0);
    // The length covers the nested paragraph and its list end: for 1500 slots, 3043 + 43 = 3086
    // bytes.
    put32(box_data, static_cast<uint32_t>(text.size()));
    box_data.insert(box_data.end(), text.begin(), text.end());
    record(d, 6, 0, box_data);
    Bytes b;
    code_head(b, 11);
    Bytes rec(348, 0);
    // The size of the drawing data as three low-first bytes; 40 rectangles and 1500 slots give
    // 7314, stored as 0x92, 0x1C, 0x00. It can be set only once all records are in place.
    rec[0] = static_cast<uint8_t>(d.size()), rec[1] = static_cast<uint8_t>(d.size() >> 8);
    rec[2] = static_cast<uint8_t>(d.size() >> 16);
    rec[74] = 3;
    b.insert(b.end(), rec.begin(), rec.end());
    b.insert(b.end(), d.begin(), d.end());
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

Bytes objects_file(size_t count) {
    Bytes b = head();
    const Bytes table = table_code(16, 4, 1, 130);
    const Bytes drawing = drawing_code(40, 1500);
    for (size_t i = 0; i < count; ++i) {
        // Tables and drawings alternate, each a copy of one prebuilt object, and each is followed
        // by a plain text paragraph.
        object_paragraph(b, i % 2 ? drawing : table, 5);
        paragraph(b, 146, false, static_cast<uint32_t>(i));
    }
    b.insert(b.end(), 43, 0);
    put32(b, 0);
    return b;
}

Bytes one_box_file(uint32_t cells) {
    Bytes b = head();
    // No cell has text, so the time goes into the cell records and 65,535 empty lists.
    object_paragraph(b, table_code(cells, 256, 0, 0), 5);
    b.insert(b.end(), 43, 0);
    put32(b, 0);
    return b;
}

// A small file whose codes claim huge lengths: a field code, a cross
// reference and a picture's extra data, each just below the limit.
Bytes claiming_file() {
    Bytes b = head();
    Bytes text;
    for (uint16_t code : {5, 29}) {
        put16(text, code);
        // One byte less than 256 MiB, while the whole file is 2048 bytes long.
        put32(text, 0x0FFFFFFF);
        put16(text, code);
    }
    Bytes p;
    p.push_back(1);
    put16(p, 12);
    put16(p, 0);
    p.insert(p.end(), 38, 0);
    b.insert(b.end(), p.begin(), p.end());
    b.insert(b.end(), text.begin(), text.end());
    // Zero bytes fill the file up to its fixed size after the two codes.
    b.resize(2048, 0);
    return b;
}

}  // namespace

int main() {
    using drel::bench::Clock;
    const Bytes file = big_file(200'000, 146);
    std::printf("generated: %.1f MiB, 200000 paragraphs\n", double(file.size()) / (1 << 20));
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double cpu0 = drel::bench::thread_cpu_seconds();
        auto doc = drel::hwp3::parse_hwp3(file);
        // Taken before `doc` goes out of scope, so freeing the document is not timed.
        const double cpu = drel::bench::thread_cpu_seconds() - cpu0;
        if (!doc) {
            std::printf("read failed\n");
            return 1;
        }
        if (round == 0)
            std::printf("paragraphs read: %zu, paragraph shapes: %zu\n", doc->sections[0].paragraphs.size(),
                        doc->doc_info.para_shapes.size());
        best = std::min(best, cpu);
    }
    std::printf("64 MiB body: %.3f s CPU, %.1f MB/s (target >= 50)\n", best, double(file.size()) / best / 1e6);

    {
        const Bytes objects = objects_file(10'000);
        double fastest = 1e9;
        size_t controls = 0;
        for (int round = 0; round < 3; ++round) {
            const double cpu0 = drel::bench::thread_cpu_seconds();
            auto doc = drel::hwp3::parse_hwp3(objects);
            fastest = std::min(fastest, drel::bench::thread_cpu_seconds() - cpu0);
            if (!doc) {
                std::printf("objects: read failed\n");
                return 1;
            }
            // Reset each round, so the count printed is that of the last read and not the sum of
            // three.
            controls = 0;
            for (const auto& p : doc->sections[0].paragraphs) controls += p.controls.size();
        }
        std::printf("%.1f MiB of 10000 tables and drawings (%zu controls): %.3f s CPU, %.1f MB/s (target >= 50)\n",
                    double(objects.size()) / (1 << 20), controls, fastest, double(objects.size()) / fastest / 1e6);
    }
    {
        const Bytes box = one_box_file(65'535);
        const double cpu0 = drel::bench::thread_cpu_seconds();
        auto doc = drel::hwp3::parse_hwp3(box);
        const double cpu = drel::bench::thread_cpu_seconds() - cpu0;
        // The conditional yields a copy of the control list, made after the clock was read; the
        // reference keeps it alive while `t` is in use. A failed read gives an empty list and is
        // printed as "failed".
        const auto& ctls = doc ? doc->sections[0].paragraphs[0].controls : decltype(doc->sections[0].paragraphs[0].controls){};
        const auto* t = ctls.empty() ? nullptr : ctls[0].table();
        std::printf("box of 65535 cells: %s, %zu cells, %.3f s CPU (target < 0.5)\n", t ? "read" : "failed",
                    t ? t->cells.size() : size_t{0}, cpu);
    }

    const Bytes small = claiming_file();
    const int64_t base = drel::bench::heap_live.load();
    // The peak starts at the current level, so the difference printed below belongs to this read
    // alone.
    drel::bench::heap_peak = base;
    drel::bench::heap_counting = true;
    auto doc = drel::hwp3::parse_hwp3(small);
    // Switched off while `doc` is still alive: the figure covers reading, and the later frees are
    // not counted.
    drel::bench::heap_counting = false;
    std::printf("2 KB file claiming 256 MiB lengths: %s, peak heap %.1f KB (target < 20 MB)\n",
                doc ? "read" : "refused", double(drel::bench::heap_peak.load() - base) / 1e3);
    return 0;
}
