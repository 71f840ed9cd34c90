/*
 * Turns a chart description into the small spreadsheet package that holds its data, and checks
 * whether an existing package holds exactly that data. write_chart_workbook validates the spec and
 * builds the part texts, with categories in column A and one column per series after it.
 * build_chart_workbook_package zips those parts, while chart_workbook_matches builds them again
 * and compares them byte for byte with the archive's entries. Output must therefore depend on the
 * spec alone: a change to number formatting, escaping or markup makes packages written earlier
 * stop matching.
 */
#include "docx/write/chart_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/utf.h"
#include "doc/chart_spec.h"
#include "docx/namespaces.h"
#include "docx/package.h"
#include "docx/write/package_parts.h"
#include "docx/xml_write.h"
#include "platform/zip_reader.h"

namespace tressel::docx {

namespace {

// Inclusive limit: a text of 255 characters passes, one of 256 is refused.
constexpr size_t kMaxTextChars = 255;

// The characters XML 1.0 can carry. Tab, line feed and carriage return are the only controls below
// 0x20; surrogates, U+FFFE and U+FFFF are excluded, and escaping would not make them legal.
bool xml_char(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The first failing text of the budget, in the order categories, names, title.
std::optional<DocxError> text_budget(const doc::ChartSpec& spec) {
    const auto check = [](std::string_view t) -> std::optional<DocxError> {
        // Length is tested before content, so an overlong text reports the limit error even if it
        // also holds an illegal character.
        if (drel::base::char_count(t) > kMaxTextChars)
            return DocxError::limit_exceeded("chart workbook text exceeds the chart text budget");
        size_t pos = 0;
        while (pos < t.size()) {
            const size_t at = pos;
            const char32_t c = drel::base::decode_utf8(t, pos);
            // An invalid byte decodes as U+FFFD; it is no character either.
            const bool invalid = c == 0xFFFD && !(pos - at == 3 && static_cast<unsigned char>(t[at]) == 0xEF);
            // A genuine U+FFFD is the three bytes EF BF BD, so it consumes three bytes starting
            // with EF and passes; the same code point from any other input means a decoding
            // failure.
            if (invalid || !xml_char(c)) return DocxError::malformed_xml("chart text contains an invalid XML character");
        }
        return std::nullopt;
    };
    for (const std::string& c : spec.categories)
        if (auto e = check(c)) return e;
    for (const doc::ChartSeries& s : spec.series)
        if (auto e = check(s.name)) return e;
    // The title is held to the same budget although no workbook part contains it.
    if (spec.title)
        if (auto e = check(*spec.title)) return e;
    return std::nullopt;
}

// A relationships part with one entry. Its fixed id rId1 is what the sheet element in
// xl/workbook.xml refers to, so the two must change together.
std::string single_relationship(std::string_view target, std::string_view type) {
    std::string out = xml_declaration();
    out.append("<Relationships xmlns=\"");
    out.append(kPackageRelationshipsNs);
    out.append("\"><Relationship Id=\"rId1\" Type=\"");
    append_escaped_xml(out, type);
    out.append("\" Target=\"");
    append_escaped_xml(out, target);
    out.append("\"/></Relationships>");
    return out;
}

// The largest 64-bit value has 20 digits, so the buffer cannot run out and the conversion result
// needs no check.
void append_uint(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A missing, NaN or infinite value writes no cell at all, leaving a gap rather than a zero. Only
// finite values reach append_workbook_number from here.
void number_cell(std::string& out, std::string_view column, uint64_t row, std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return;
    out.append("<c r=\"");
    out.append(column);
    append_uint(out, row);
    out.append("\" t=\"n\"><v>");
    append_workbook_number(out, *v);
    out.append("</v></c>");
}

// Inline text with its "_xHHHH_" look-alikes and carriage returns escaped
// the way spreadsheet readers undo them.
void inline_string_cell(std::string& out, std::string_view column, uint64_t row, std::string_view text) {
    const auto is_hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    std::string raw;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the leading underscore is replaced, so the text "_x0041_" becomes "_x005F_x0041_"
        // and reads back as typed instead of as "A". The closing underscore is examined in its own
        // turn, since it may begin another look-alike.
        if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) && is_hex(text[i + 3]) &&
            is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_') {
            raw.append("_x005F_");
        } else if (c == '\r') {
            raw.append("_x000D_");
        } else {
            raw.push_back(c);
        }
    }
    out.append("<c r=\"");
    out.append(column);
    append_uint(out, row);
    out.append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    append_escaped_xml(out, raw);
    out.append("</t></is></c>");
}

}  // namespace

// Zero-based index to column name: 0 gives A, 25 gives Z, 26 gives AA. Indexes above 255 are
// clamped to IV, the 256th column.
std::string column_letters(uint64_t index) {
    uint64_t n = std::min<uint64_t>(index, 255) + 1;
    std::string out;
    while (n > 0) {
        // The letters have no zero digit, hence the n - 1 in both steps. They come out last letter
        // first and are reversed at the end.
        out.push_back(static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Writes the shorter of the plain and the exponent form, both with the fewest digits that read
// back to the same double. The value must be finite, because the code below relies on finding an
// 'e' in the scientific text.
void append_workbook_number(std::string& out, double v) {
    // Negative zero compares equal to zero, so both give "0" without a sign.
    if (v == 0) {
        out.push_back('0');
        return;
    }
    // Fixed notation of a tiny double needs over 320 characters, which a smaller buffer would not
    // hold.
    char plain[400];
    const auto p = std::to_chars(plain, plain + sizeof plain, v, std::chars_format::fixed);
    const size_t plain_len = static_cast<size_t>(p.ptr - plain);
    // Shortest digits in scientific form, d.ddde+XX: the mantissa as it is,
    // the exponent without '+' and leading zeros.
    char sci[64];
    const auto q = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const std::string_view s(sci, static_cast<size_t>(q.ptr - sci));
    const size_t e = s.find('e');
    std::string_view exp = s.substr(e + 1);
    const bool negative = exp[0] == '-';
    if (exp[0] == '+' || exp[0] == '-') exp.remove_prefix(1);
    while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
    // Length of mantissa, 'e', optional minus and trimmed exponent. A tie keeps the plain form:
    // 1000000 becomes 1e6 and 0.001 becomes 1e-3, but 100 stays 100.
    const size_t exp_len = e + 1 + (negative ? 1 : 0) + exp.size();
    if (exp_len < plain_len) {
        out.append(s.substr(0, e + 1));
        if (negative) out.push_back('-');
        out.append(exp);
    } else {
        out.append(plain, plain_len);
    }
}

std::string workbook_number_text(double v) {
    std::string out;
    append_workbook_number(out, v);
    return out;
}

// Returns the parts as name and text pairs, or the first error met.
std::expected<std::vector<WorkbookPart>, DocxError> write_chart_workbook(const doc::ChartSpec& spec) {
    const uint64_t series_count = spec.series.size();
    // The row count follows the longest list: 3 categories and a series of 5 values give 5 points,
    // and the shorter columns end early.
    uint64_t points = spec.categories.size();
    for (const doc::ChartSeries& s : spec.series) points = std::max<uint64_t>(points, s.values.size());
    // The two single limits are tested first, so the product is only computed from bounded
    // factors.
    if (series_count > 255 || points > doc::kChartMaxPoints || series_count * points > doc::kChartMaxValues)
        return std::unexpected(DocxError::limit_exceeded("chart workbook exceeds the chart cell budget"));
    // Runs before any part is built; the cell writers do no character checks of their own.
    if (auto e = text_budget(spec)) return std::unexpected(*e);

    std::vector<WorkbookPart> parts;
    std::string types = xml_declaration();
    types.append("<Types xmlns=\"");
    types.append(kContentTypesNs);
    types.append("\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/xl/workbook.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                 "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
    parts.emplace_back("[Content_Types].xml", std::move(types));
    parts.emplace_back("_rels/.rels", single_relationship("xl/workbook.xml", rel_type::kOfficeDocument));

    std::string workbook = xml_declaration();
    workbook.append("<workbook xmlns=\"");
    workbook.append(kSpreadsheetMainNs);
    workbook.append("\" xmlns:r=\"");
    workbook.append(kOfficeRelationshipsNs);
    workbook.append("\"><sheets><sheet name=\"");
    workbook.append(kChartSheetName);
    workbook.append("\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    parts.emplace_back("xl/workbook.xml", std::move(workbook));
    parts.emplace_back("xl/_rels/workbook.xml.rels", single_relationship("worksheets/sheet1.xml", rel_type::kWorksheet));

    // Decides how column A is written. It starts true so that charts other than scatter get text
    // categories; a scatter chart gets numbers unless parsing the categories sets it again.
    bool not_numeric = true;
    std::vector<std::optional<double>> x_values;
    if (doc::is_scatter_chart(spec.kind)) {
        not_numeric = false;
        x_values = doc::parse_chart_values(spec.categories, not_numeric);
    }
    std::vector<std::string> columns;
    columns.reserve(series_count);
    // Series i takes column i + 1, as column A belongs to the categories: the first series lands
    // in B.
    for (uint64_t i = 0; i < series_count; ++i) columns.push_back(column_letters(i + 1));

    std::string sheet = xml_declaration();
    // About 40 bytes a cell: one allocation for the usual sheet.
    sheet.reserve(static_cast<size_t>(std::min<uint64_t>((series_count + 1) * (points + 1) * 40, kChartWorkbookMaxBytes)));
    sheet.append("<worksheet xmlns=\"");
    sheet.append(kSpreadsheetMainNs);
    sheet.append("\"><dimension ref=\"A1:");
    // Two series and three points give A1:C4, the extra row being the header.
    sheet.append(column_letters(series_count));
    append_uint(sheet, points + 1);
    sheet.append("\"/><sheetData><row r=\"1\">");
    // The header row holds series names only; A1 gets no cell.
    for (uint64_t i = 0; i < series_count; ++i) inline_string_cell(sheet, columns[i], 1, spec.series[i].name);
    sheet.append("</row>");
    for (uint64_t k = 0; k < points; ++k) {
        sheet.append("<row r=\"");
        // Point k sits in row k + 2, since rows count from 1 and row 1 is the header. The chart
        // part's cell ranges start at row 2 to match.
        append_uint(sheet, k + 2);
        sheet.append("\">");
        if (!not_numeric) {
            if (k < x_values.size()) number_cell(sheet, "A", k + 2, x_values[k]);
        } else if (k < spec.categories.size()) {
            inline_string_cell(sheet, "A", k + 2, spec.categories[k]);
        }
        for (uint64_t i = 0; i < series_count; ++i) {
            const auto& values = spec.series[i].values;
            if (k < values.size()) number_cell(sheet, columns[i], k + 2, values[k]);
        }
        sheet.append("</row>");
    }
    sheet.append("</sheetData></worksheet>");
    parts.emplace_back("xl/worksheets/sheet1.xml", std::move(sheet));

    uint64_t total = 0;
    // The budget counts uncompressed text over all parts.
    for (const auto& p : parts) total += p.second.size();
    if (total > kChartWorkbookMaxBytes)
        return std::unexpected(DocxError::limit_exceeded("chart workbook exceeds its byte budget"));
    return parts;
}

std::expected<std::vector<uint8_t>, DocxError> build_chart_workbook_package(const doc::ChartSpec& spec) {
    auto parts = write_chart_workbook(spec);
    if (!parts) return std::unexpected(parts.error());
    // Entries point into the text owned by parts, which must stay alive and unchanged until the
    // zip is written.
    std::vector<PackageEntry> entries;
    entries.reserve(parts->size());
    for (const auto& [name, text] : *parts)
        entries.push_back({name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, std::nullopt});
    return write_zip_package(entries);
}

// Compares uncompressed content, so entry order and compression level do not matter. Any failure,
// including a spec that cannot be written, counts as no match.
bool chart_workbook_matches(std::span<const uint8_t> package, const doc::ChartSpec& spec) {
    if (package.size() > kChartWorkbookMaxBytes) return false;
    auto parts = write_chart_workbook(spec);
    if (!parts) return false;
    auto archive = drel::platform::ZipArchive::open_borrowed(package);
    if (!archive) return false;
    if (archive->entry_count() != parts->size() || archive->has_archive_comment()) return false;
    std::vector<bool> matched(parts->size(), false);
    for (size_t i = 0; i < archive->entry_count(); ++i) {
        auto info = archive->entry_info(i);
        // Only stored (0) and deflated (8) entries are accepted.
        if (!info || info->encrypted || (info->method != 0 && info->method != 8)) return false;
        const std::string name = archive->entry_name(i);
        size_t which = parts->size();
        for (size_t p = 0; p < parts->size(); ++p)
            if ((*parts)[p].first == name) which = p;
        // An unknown or repeated name fails. With equal entry counts, this means every expected
        // part is present exactly once by the end of the loop.
        if (which == parts->size() || matched[which]) return false;
        matched[which] = true;
        if (archive->entry_has_comment(i)) return false;
        const std::string& expected = (*parts)[which].second;
        // The declared size is compared first, so an entry that cannot match is never read.
        if (archive->declared_size(i) != expected.size()) return false;
        auto bytes = archive->read_string(i, expected.size());
        if (!bytes || *bytes != expected) return false;
    }
    return true;
}

}  // namespace tressel::docx
