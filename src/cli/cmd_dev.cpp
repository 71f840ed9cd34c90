// Developer commands that drive the document core's editing side from the
// command line: gen-table (a large table document from scratch), test-field
// (fill a form and reload it), test-shape (insert a rectangle) and
// test-caption (set picture captions and render every page). The help text
// does not list them. Every failure prints "오류: ..." and ends with status 1.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/events.h"
#include "document_core/field_query.h"
#include "document_core/hwp5_export.h"
#include "document_core/object_ops.h"
#include "document_core/page_rendering.h"
#include "document_core/picture_properties.h"
#include "document_core/text_editing.h"

namespace drel::cli {

namespace {

namespace fs = std::filesystem;

// The personal name the generated rows and the form fill use.
constexpr std::string_view kPlaceholderName = "홍길동";
// A relative path, so test-field finds its default input when run from the folder that holds
// tests/.
constexpr std::string_view kFieldFormFixture = "tests/fixtures/field_form.hwpx";

// A count argument: an unsigned 16-bit decimal, else the default.
uint16_t count_arg(Args args, size_t i, uint16_t fallback) {
    // Values above 65535 give the default instead of being cut to 16 bits: 65536 would otherwise
    // become 0. A typed 0 is a valid count and is passed on.
    if (i >= args.size()) return fallback;
    auto v = parse_unsigned(args[i]);
    return v && *v <= 0xFFFF ? uint16_t(*v) : fallback;
}

// An argument that is present but empty counts as given, so the fallback applies to a missing
// position, not to an empty string.
std::string text_arg(Args args, size_t i, std::string_view fallback) {
    return i < args.size() ? args[i] : std::string(fallback);
}

// Standard output is flushed first so that progress lines already printed come out before the
// error on standard error. The constant result lets a command report and leave in one statement,
// as in "return fail(...)".
int fail(std::string_view message, std::string_view error) {
    flush_out();
    errln("오류: {}: {}", message, error);
    return 1;
}

// A bare file name such as "out.hwp" has an empty parent path, so there is no folder to create and
// the call is skipped.
void create_parent(const fs::path& p) {
    if (p.has_parent_path()) create_folders(p.parent_path());
}

// The table paragraph index in insert_table's JSON: the value of "paraIdx",
// 1 when missing or not a number.
size_t table_paragraph_index(std::string_view json) {
    // A plain text search, not a JSON parse: it takes the first "paraIdx" key and reads up to the
    // next comma or closing brace. For {"paraIdx":3,"x":0} the value runs from after the colon to
    // the comma, giving 3. It suits flat numeric values; a nested or quoted value would need a
    // real parser.
    const size_t key = json.find("\"paraIdx\"");
    if (key == std::string_view::npos) return 1;
    const size_t colon = json.find(':', key);
    if (colon == std::string_view::npos) return 1;
    size_t end = json.find_first_of(",}", colon + 1);
    if (end == std::string_view::npos) end = json.size();
    std::string_view v = json.substr(colon + 1, end - colon - 1);
    // Blanks around the number are cut before parsing, so "paraIdx": 3 } leaves just the digit.
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
        v.remove_suffix(1);
    auto n = parse_unsigned(v);
    return n ? size_t(*n) : 1;
}

// The text of data cell (r, c) of gen-table, empty for no insertion.
std::string gen_table_cell(uint32_t r, uint32_t c) {
    // The value depends on the row and column alone, so the same arguments fill the same table on
    // each run. Row 0 holds the headings, so r starts at 1 here: row 1 gives "1", the placeholder
    // name with 1 appended, kTeams[1] and kRanks[1].
    static constexpr std::array<std::string_view, 6> kTeams = {"개발팀", "기획팀", "디자인팀",
                                                               "영업팀", "인사팀", "재무팀"};
    static constexpr std::array<std::string_view, 5> kRanks = {"사원", "대리", "과장", "차장", "부장"};
    switch (c) {
        case 0: return std::to_string(r);
        case 1: return fmt::format("{}{}", kPlaceholderName, r);
        case 2: return std::string(kTeams[r % 6]);
        case 3: return std::string(kRanks[r % 5]);
        // Both groups stay within 1000 to 9999, hence four digits without padding. The product is
        // taken before the remainder: row 1 gives 010-1001-1007, and row 2000 gives 14000 % 9000 +
        // 1000 = 6000 for the last group. With at most 65535 rows, 7 * r fits 32 bits.
        case 4: return fmt::format("010-{:04}-{:04}", r % 9000 + 1000, 7 * r % 9000 + 1000);
        // Each third row gets a remark; the empty text of the others tells the caller to leave the
        // cell untouched.
        case 5: return r % 3 == 0 ? "특이사항 없음" : "";
        // Columns past the six headed ones show their own zero-based position, such as R1C6 for
        // the seventh column of row 1.
        default: return fmt::format("R{}C{}", r, c);
    }
}

// Builds the whole list in one string and prints it at once. test-field calls it before the
// change, after it and after reloading, so the three lists can be compared by eye.
void print_fields(const core::DocumentCore& doc) {
    const auto fields = core::collect_fields(doc);
    std::string s = fmt::format("=== 필드 목록 ({}개) ===\n", fields.size());
    for (const auto& f : fields) {
        std::optional<std::string> name = f.field.name;
        // A missing or empty field name falls back to the name taken from the field's control, and
        // if that is empty too, to the "(이름없음)" label.
        if (!name || name->empty()) name = model::field_control_name(f.field);
        s += fmt::format("  {} = \"{}\"\n", name && !name->empty() ? *name : "(이름없음)", f.value);
    }
    out(s);
}

}  // namespace

// Builds the document in memory, fills the table inside one batch, exports it and writes the file
// last. A failure at any checked step returns before the output is touched.
int cmd_gen_table(Args args) {
    const uint16_t rows = count_arg(args, 0, 1000);
    const uint16_t cols = count_arg(args, 1, 6);
    const fs::path output = path_from_arg(text_arg(args, 2, "output/gen_table.hwp"));
    out(fmt::format("{}행 × {}열 표 생성 중...\n", rows, cols));

    core::DocumentCore doc = core::new_empty_document();
    if (auto r = core::create_blank_document(doc); !r) return fail("빈 문서 생성 실패", core::to_string(r.error()));
    auto inserted = core::insert_table(doc, 0, 0, 0, rows, cols);
    if (!inserted) return fail("표 생성 실패", core::to_string(inserted.error()));
    out(fmt::format("  표 생성: {}\n", *inserted));
    // The edits need the paragraph that holds the table, which may differ from the paragraph the
    // insertion was asked for, so it is read back from the result.
    const size_t table_para = table_paragraph_index(*inserted);
    out(fmt::format("  표 문단 인덱스: {}\n", table_para));

    // The loops below contain no return, so they run through to end_batch, which must succeed
    // before the export. Keep any new early exit from leaving the batch open.
    core::begin_batch(doc);
    static constexpr std::array<std::string_view, 6> kHeader = {"번호", "이름", "부서", "직급", "연락처", "비고"};
    // Cells are numbered row by row: with 6 columns, row 2, column 3 is cell 2 * 6 + 3 = 15. The
    // insertion result is dropped on purpose, so one refused cell does not stop the run.
    auto put = [&](size_t cell, std::string_view text) {
        core::SubParagraphAddress at{0, table_para, 0, cell, 0};
        (void)core::insert_text_in_cell(doc, at, 0, text);
    };
    // kHeader has six entries, so the limit keeps the index in range. A narrower table drops the
    // last headings and a wider one leaves its extra columns without any.
    for (uint32_t c = 0; c < std::min<uint32_t>(cols, 6); ++c) put(c, kHeader[c]);
    for (uint32_t r = 1; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const std::string text = gen_table_cell(r, c);
            if (!text.empty()) put(size_t(r) * cols + c, text);
        }
        // Progress appears at each hundredth data row. The default 1000 rows end at index 999, so
        // the last such line is for 900.
        if (r % 100 == 0) out(fmt::format("  {} / {} 행 완료\n", r, rows));
    }
    if (auto r = core::end_batch(doc); !r) return fail("배치 종료 실패", core::to_string(r.error()));
    out("  셀 내용 입력 완료\n");

    auto written = core::export_hwp(doc);
    if (!written) return fail("HWP 내보내기 실패", core::to_string(written.error()));
    // The folder is made after the export has succeeded, so a failed export leaves no empty folder
    // behind.
    create_parent(output);
    if (auto w = write_whole_file(output, written->bytes); !w) return fail("파일 저장 실패", w.error());
    out(fmt::format("저장 완료: {} ({}행 × {}열)\n", path_text(output), rows, cols));
    return 0;
}

// A round trip: load a form, set known fields by name, export it, then load the exported bytes
// again and list the fields.
int cmd_test_field(Args args) {
    const fs::path input = path_from_arg(text_arg(args, 0, kFieldFormFixture));
    const fs::path output = path_from_arg(text_arg(args, 1, "output/field_test.hwp"));
    auto bytes = read_whole_file(input);
    if (!bytes) return fail("파일 읽기 실패", bytes.error());
    auto doc = core::load_document(*bytes);
    if (!doc) return fail("문서 파싱 실패", core::to_string(doc.error()));
    print_fields(*doc);

    out("\n=== 필드 값 설정 ===\n");
    const std::pair<std::string_view, std::string_view> values[] = {
        {"mbizNm", "청소년 자립지원사업"}, {"newCtnuTxt", "계속"},
        {"chargerNm", kPlaceholderName},   {"telno", "02-1234-5678"},
        {"sFisYear", "2026"},              {"bizPurps", "청소년 자립 역량 강화"},
        {"bizPrdTxt", "2026.01 ~ 2026.12"}, {"insttNm", "시청 복지과"},
    };
    // A field that cannot be set prints its error and the loop goes on. Such failures do not
    // change the exit status, so a caller has to read the ✗ lines.
    for (const auto& [name, value] : values) {
        auto r = core::set_field_value_by_name(*doc, name, value);
        if (r)
            out(fmt::format("  ✓ {} = \"{}\" → {}\n", name, value, *r));
        else
            out(fmt::format("  ✗ {} = \"{}\" → {}\n", name, value, core::to_string(r.error())));
    }
    out("\n=== 설정 후 확인 ===\n");
    print_fields(*doc);

    auto written = core::export_hwp(*doc);
    if (!written) return fail("직렬화 실패", core::to_string(written.error()));
    // The default output sits in output/, which a fresh checkout lacks.
    create_parent(output);
    if (auto w = write_whole_file(output, written->bytes); !w) return fail("저장 실패", w.error());
    out(fmt::format("\n저장: {} ({}바이트)\n", path_text(output), written->bytes.size()));

    // Reloads from the bytes in memory, not from the file just written. This checks the export and
    // the loader together, but not what reached the disk.
    auto again = core::load_document(written->bytes);
    if (!again) return fail("재로딩 실패", core::to_string(again.error()));
    out("\n=== 재로딩 후 확인 ===\n");
    print_fields(*again);
    return 0;
}

// Status messages, success included, go to standard error through errln, so this command itself
// writes nothing to standard output.
int cmd_test_shape(Args args) {
    const fs::path input = path_from_arg(text_arg(args, 0, "saved/g555-s.hwp"));
    // The default output is a project folder, never a fixed name in the
    // shared temporary folder, where a planted link could redirect it.
    const fs::path output = path_from_arg(text_arg(args, 1, "output/test-shape-out.hwp"));
    auto bytes = read_whole_file(input);
    if (!bytes) {
        errln("입력 파일 읽기 오류: {}", bytes.error());
        return 1;
    }
    auto doc = core::document_from_bytes(*bytes);
    if (!doc) {
        errln("HWP 파싱 오류: {}", core::to_string(doc.error()));
        return 1;
    }
    // Wrap mode and kind are passed as strings, so a misspelling is not caught when compiling. The
    // size has a 4 to 3 ratio.
    core::ShapeRequest request;
    request.width = 9000;
    request.height = 6750;
    request.wrap = "InFrontOfText";
    request.kind = "rectangle";
    auto inserted = core::insert_shape(*doc, 0, 0, 0, request);
    if (!inserted) {
        errln("글상자 생성 실패: {}", core::to_string(inserted.error()));
        return 1;
    }
    errln("글상자 생성 성공: {}", *inserted);
    auto written = core::export_hwp(*doc);
    if (!written) {
        errln("직렬화 오류: {}", core::to_string(written.error()));
        return 1;
    }
    create_parent(output);
    if (auto w = write_whole_file(output, written->bytes); !w) {
        errln("파일 저장 오류: {}", w.error());
        return 1;
    }
    // The size is cut to whole kilobytes: 1023 bytes show as 0KB and 2047 as 1KB.
    errln("저장 완료: {} ({}KB)", path_text(output), written->bytes.size() / 1024);
    return 0;
}

// Works in three passes: set the captions, read them back from the document model, then render the
// pages. Nothing is exported as a document; the results are the printed lines and the SVG files.
int cmd_test_caption(Args args) {
    if (args.empty()) {
        err("사용법: drel test-caption <파일.hwp>\n");
        return 1;
    }
    auto bytes = read_whole_file(path_from_arg(args[0]));
    if (!bytes) {
        errln("파일 읽기 오류: {}", bytes.error());
        return 1;
    }
    auto doc = core::document_from_bytes(*bytes);
    if (!doc) {
        errln("파싱 오류: {}", core::to_string(doc.error()));
        return 1;
    }
    // Addresses one control in section 0 by zero-based paragraph and control index, with the
    // caption settings in the spelling the property JSON uses.
    struct Target {
        size_t paragraph, control;
        std::string_view direction, align;
    };
    // The positions are fixed, so the input is expected to have pictures there. The four entries
    // cover each caption side once; the side captions use centre alignment.
    static constexpr Target kTargets[] = {
        {0, 2, "Bottom", "Top"}, {0, 3, "Top", "Top"}, {1, 0, "Left", "Center"}, {1, 1, "Right", "Center"}};
    for (size_t k = 0; k < std::size(kTargets); ++k) {
        const Target& t = kTargets[k];
        // Doubled braces are how the format library writes a literal brace. Only the two strings
        // from the constant table are inserted, so no JSON escaping is needed; text from outside
        // would need it.
        const std::string props = fmt::format(
            "{{\"hasCaption\":true,\"captionDirection\":\"{}\",\"captionVertAlign\":\"{}\",\"captionWidth\":8504,"
            "\"captionSpacing\":850}}",
            t.direction, t.align);
        out(fmt::format("[{}] para={}, ci={}, dir={}, va={}\n", k, t.paragraph, t.control, t.direction, t.align));
        // An error is printed and the next target still runs, so one unsuitable control does not
        // hide the results of the others.
        auto r = core::set_picture_properties(*doc, 0, t.paragraph, t.control, props);
        out(r ? fmt::format("  결과: {}\n", *r) : fmt::format("  오류: {}\n", core::to_string(r.error())));
    }
    // Indexed by the numeric value of the caption direction, so the order must match that
    // enumeration. Masking with 3 below keeps the index within these four names.
    static constexpr std::string_view kDirections[] = {"Left", "Right", "Top", "Bottom"};
    for (size_t k = 0; k < std::size(kTargets); ++k) {
        const Target& t = kTargets[k];
        const auto& sections = doc->document.sections;
        const model::Control* c = nullptr;
        // The tests run left to right, so each index is checked before the next expression uses
        // it. If one fails, c stays null and the target is reported as missing.
        if (!sections.empty() && t.paragraph < sections[0].paragraphs.size() &&
            t.control < sections[0].paragraphs[t.paragraph].controls.size())
            c = &sections[0].paragraphs[t.paragraph].controls[t.control];
        if (!c) {
            out(fmt::format("[{}] caption=(대상 없음)\n", k));
            continue;
        }
        const model::Picture* pic = c->picture();
        // A control that exists but is not a picture prints nothing here, unlike a missing one.
        if (!pic) continue;
        std::string desc = "None";
        if (pic->caption) {
            const auto& cap = *pic->caption;
            // The first paragraph's text is quoted on its own and then again as part of the whole
            // description.
            const std::string text =
                cap.paragraphs.empty() ? "None" : "Some(" + base::debug_quoted(cap.paragraphs[0].text) + ")";
            desc = "Some(" +
                   base::debug_quoted(fmt::format("dir={}, paras={}, text={}", kDirections[size_t(cap.direction) & 3],
                                                  cap.paragraphs.size(), text)) +
                   ")";
        }
        out(fmt::format("[{}] caption={}\n", k, desc));
    }
    const fs::path folder = "output/caption-test";
    create_folders(folder);
    const uint32_t pages = core::page_count(*doc);
    out(fmt::format("페이지 수: {}\n", pages));
    // Page numbers in the file names start at 0, so three pages give p0 to p2. The first failure
    // ends the command and leaves the pages already written in place.
    for (uint32_t i = 0; i < pages; ++i) {
        auto svg = core::render_page_svg(*doc, i);
        if (!svg) return fail("SVG 렌더링 오류", core::to_string(svg.error()));
        const std::string path = fmt::format("{}/caption-test-p{}.svg", path_text(folder), i);
        if (auto w = write_whole_file(path_from_arg(path), std::vector<uint8_t>(svg->begin(), svg->end())); !w)
            return fail("SVG 저장 실패", w.error());
        out(fmt::format("  → {}\n", path));
    }
    out("완료\n");
    return 0;
}

}  // namespace drel::cli
