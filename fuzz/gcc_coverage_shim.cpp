// Coverage for GCC-built fuzz targets under libFuzzer (scripts/fuzz-gcc).
//
// GCC's -fsanitize-coverage=trace-pc calls __sanitizer_cov_trace_pc at every
// edge; current libFuzzer no longer consumes that callback (scripts/fuzz-gcc
// renames its own definition away), so this one counts the calling address
// into libFuzzer's "extra counters", which libFuzzer treats as coverage.
// trace-cmp feeds libFuzzer's comparison hooks directly; only the
// floating-point ones, which libFuzzer lacks, are stubbed here.
#include <cstdint>

extern "C" {

__attribute__((section("__libfuzzer_extra_counters"))) uint8_t drel_fuzz_counters[1 << 16];

void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uint8_t& c = drel_fuzz_counters[(pc ^ (pc >> 15)) & 0xFFFF];
    c = static_cast<uint8_t>(c + 1);
}

void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"
