// Metafile record reading throughput.
//   bench_wmf_records [ROUNDS]
// Builds a 50 MB stream of mixed drawing, state, object and escape records
// and reads it record by record ROUNDS times (default 5), dispatching on the
// record function as the record loop does; prints MB/s (thread CPU time).

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "wmf/parser/escape_records.h"
#include "wmf/parser/object_records.h"
#include "wmf/parser/state_records.h"

namespace {

using namespace drel::wmf;
using namespace drel::wmf::record_type;

// Builds the metafile in memory, low byte first.
struct Out {
    std::vector<uint8_t> b;
    void u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // A record whose body the callable writes; the size is patched after.
    template <typename F>
    void record(uint16_t function, F&& body) {
        // Kept as an offset, not a pointer, because the body's push_back calls can reallocate the
        // vector before the size is patched.
        const size_t start = b.size();
        u32(0);
        u16(function);
        body();
        if ((b.size() - start) % 2) b.push_back(0);
        // The size counts 16-bit words and includes the 6-byte header: a META_SETBKMODE record
        // with one u16 is 8 bytes, so 4 words.
        const uint32_t words = uint32_t((b.size() - start) / 2);
        for (int i = 0; i < 4; ++i) b[start + i] = uint8_t(words >> (8 * i));
    }
};

// Appends 16 records, 1064 bytes in all. n changes only the pen colour and the polyline
// coordinates, so every mix has the same length.
void add_mix(Out& o, unsigned n) {
    o.record(META_CREATEPENINDIRECT, [&] { o.u16(0); o.u16(1); o.u16(0); o.u32(n & 0xFFFFFF); });
    o.record(META_CREATEBRUSHINDIRECT, [&] { o.u16(0); o.u32(0x00FF00); o.u16(0); });
    o.record(META_CREATEFONTINDIRECT, [&] {
        for (int i = 0; i < 5; ++i) o.u16(uint16_t(i * 10));
        for (uint8_t v : {0, 0, 0, 0, 0, 0, 0, 0x22}) o.b.push_back(v);
        // The loop over the literal includes its terminating zero, giving 6 bytes.
        for (char ch : "Arial") o.b.push_back(uint8_t(ch));
    });
    o.record(META_SELECTOBJECT, [&] { o.u16(1); });
    o.record(META_SETBKMODE, [&] { o.u16(1); });
    o.record(META_SETTEXTCOLOR, [&] { o.u32(0x112233); });
    o.record(META_MOVETO, [&] { o.u16(1); o.u16(2); });
    o.record(META_LINETO, [&] { o.u16(3); o.u16(4); });
    o.record(META_RECTANGLE, [&] { for (int i = 0; i < 4; ++i) o.u16(uint16_t(i)); });
    // 32 points, hence 64 coordinate values.
    o.record(META_POLYLINE, [&] {
        o.u16(32);
        for (int i = 0; i < 64; ++i) o.u16(uint16_t(i * 3 + n));
    });
    // Two polygons of 10 and 6 points: 16 points, hence 32 coordinate values.
    o.record(META_POLYPOLYGON, [&] {
        o.u16(2);
        o.u16(10);
        o.u16(6);
        for (int i = 0; i < 32; ++i) o.u16(uint16_t(i));
    });
    o.record(META_TEXTOUT, [&] {
        o.u16(11);
        for (char ch : "Hello world") o.b.push_back(uint8_t(ch));  // 11 characters and the pad
        o.u16(5);
        o.u16(6);
    });
    // 16 characters, with the four rectangle values that go with the clipping option before the
    // string and one advance of 9 per character after it.
    o.record(META_EXTTEXTOUT, [&] {
        o.u16(7); o.u16(8); o.u16(16); o.u16(eto::ETO_CLIPPED);
        for (int i = 0; i < 4; ++i) o.u16(uint16_t(i));
        for (int i = 0; i < 16; ++i) o.b.push_back(uint8_t('a' + i));
        for (int i = 0; i < 16; ++i) o.u16(9);
    });
    o.record(META_ESCAPE, [&] {
        o.u16(escape::META_ESCAPE_ENHANCED_METAFILE);
        // The byte count covers the 34 bytes of fields on the next two lines (18 + 16) and 512
        // bytes of data. The fields describe a single chunk: 512 bytes here, 0 remaining, 512 in
        // total. If a field is added, the 34 must change too.
        o.u16(34 + 512);
        o.u32(kEmfCommentIdentifier); o.u32(1); o.u32(0x00010000); o.u16(0); o.u32(0);
        o.u32(1); o.u32(512); o.u32(0); o.u32(512);
        for (int i = 0; i < 512; ++i) o.b.push_back(uint8_t(i));
    });
    o.record(META_ESCAPE, [&] { o.u16(0x0013); o.u16(64); for (int i = 0; i < 64; ++i) o.b.push_back(0); });
    o.record(META_DELETEOBJECT, [&] { o.u16(1); });
}

// Reads every record; returns the count of records read without error and
// adds the count of all records to `total`.
size_t read_all(std::span<const uint8_t> data, size_t& total) {
    WmfCursor c(data);
    size_t ok = 0;
    // A header takes 6 bytes, 4 for the size and 2 for the function, so the check lets both reads
    // below be dereferenced without a test of their own.
    while (c.remaining() >= 6) {
        const uint32_t size = read_u32(c)->value;
        const uint16_t function = read_u16(c)->value;
        bool good = false;
        if (function == META_ESCAPE) {
            // Twice the word count less the header already read; widening first keeps the doubling
            // from overflowing. Needs a size of at least 3, which Out::record always writes. The
            // separate cursor confines the escape reader to its body and leaves c at the next
            // record however much of it is read.
            WmfCursor body(c.take(2 * uint64_t(size) - 6));
            good = read_escape_record(body, 6, size, function).has_value();
        } else if (is_state_record(function)) {
            // This reader and those in the switch work on c itself, so each must consume exactly
            // its record's body or the next header is read from the wrong place. The 6 passed
            // along is the count of header bytes already read.
            good = read_state_record(function, c, 6, size, function).has_value();
        } else {
            switch (function) {
                case META_CREATEPENINDIRECT: good = read_meta_createpenindirect(c, 6, size, function).has_value(); break;
                case META_CREATEBRUSHINDIRECT: good = read_meta_createbrushindirect(c, 6, size, function).has_value(); break;
                case META_CREATEFONTINDIRECT: good = read_meta_createfontindirect(c, 6, size, function).has_value(); break;
                case META_SELECTOBJECT: good = read_meta_selectobject(c, 6, size, function).has_value(); break;
                case META_DELETEOBJECT: good = read_meta_deleteobject(c, 6, size, function).has_value(); break;
                // Functions without a reader here are stepped over by their declared size. They
                // count in total but not in ok, so the two printed counts can differ without any
                // read error.
                default: c.take(2 * uint64_t(size) - 6); break;
            }
        }
        ok += good;
        ++total;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    Out o;
    // Stops at the first mix that reaches 50,000,000 bytes: 46,993 mixes of 1064 bytes, which is
    // 50,000,552 bytes and 751,888 records.
    for (unsigned n = 0; o.b.size() < 50u * 1000 * 1000; ++n) add_mix(o, n);
    size_t records = 0, total = 0;
    const double start = drel::bench::thread_cpu_seconds();
    for (int r = 0; r < rounds; ++r) {
        // Reset because read_all adds to it; the printed counts are those of the last round alone.
        total = 0;
        records = read_all(o.b, total);
    }
    const double seconds = drel::bench::thread_cpu_seconds() - start;
    std::printf("wmf records: %.1f MB, %zu of %zu records read per round, %.0f MB/s\n", o.b.size() / 1e6, records, total,
                o.b.size() * double(rounds) / seconds / 1e6);
    return 0;
}
