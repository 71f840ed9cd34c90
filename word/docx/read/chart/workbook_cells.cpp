/*
 * Unpacks an embedded workbook into named parts and reads the cells of one sheet into a map from
 * cell reference to number or text. The part map from the first step is the input of the second,
 * which loads the shared strings before the sheet because cells look them up while the sheet
 * streams past. Both XML parts go through one walker, whose callbacks track the open item or cell.
 * Reading is all or nothing: a formula, an unknown cell type, a repeated reference or an exceeded
 * limit gives no result instead of a partial one.
 */
#include "docx/read/chart/workbook_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf.h"
#include "docx/namespaces.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"

namespace tressel::docx {

namespace {

using drel::platform::XmlEvent;
using drel::platform::XmlEventKind;

constexpr size_t kMaxDepth = 255;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A decimal number: sign, digits with at most one point, an exponent.
std::optional<double> parse_decimal(std::string_view s) {
    // The form is checked by hand before converting, since from_chars would also take "inf" and
    // "nan". "+1.5e3" gives 1500, while ".", "1e" and "1 " give none.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // from_chars does not accept a leading '+', so it is stepped over. At least one digit was
    // found above, so s[0] exists.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    // Catches what the form check lets through, such as 1e999, which does not fit a double.
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// An optional '+' and decimal digits, within 64 bits.
std::optional<uint64_t> parse_index(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    // Comes after the sign is removed, so that a lone '+' is refused as well.
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Streams one SpreadsheetML part. `on_start(sml, local, event)` for each
// element (sml: it is of the SpreadsheetML namespace), `on_end(sml, local)`
// for its end, `on_text(text)` for character data with references
// resolved. Any callback returning false, a malformed document, a reference
// that cannot be resolved, nesting past 255 levels or anything but one root
// element stops the walk with false.
template <class Start, class End, class Text>
bool walk_part(std::string_view xml, Start on_start, End on_end, Text on_text) {
    if (!drel::base::is_valid_utf8(xml)) return false;
    drel::platform::XmlNsReader reader(xml, drel::platform::XmlNsProfile::Strict);
    // The two stacks move in step: pushed at a start, popped at the matching end. The names are
    // views, so the text behind them has to stay alive until then.
    std::vector<bool> ours;  // the open elements: SpreadsheetML or not
    std::vector<std::string_view> names;
    size_t roots = 0;
    std::string scratch;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        switch (ev->kind) {
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                // An element that starts while nothing is open is a root, and a second one fails
                // the walk.
                if (ours.empty() && ++roots > 1) return false;
                // Tested before the push, so 255 open elements are allowed and one more below them
                // is not, even an empty one.
                if (ours.size() >= kMaxDepth) return false;
                const auto ns = reader.scope().resolve_element(ev->name);
                const bool sml = ns && *ns == kSpreadsheetMainNs;
                const std::string_view local = ev->local_name();
                if (!on_start(sml, local, *ev)) return false;
                // An empty element gets both callbacks without touching the stacks. Callers thus
                // see balanced starts and ends, and `<c r="A1"/>` is completed like any other
                // cell.
                if (ev->kind == XmlEventKind::Empty) {
                    if (!on_end(sml, local)) return false;
                } else {
                    ours.push_back(sml);
                    names.push_back(local);
                }
                break;
            }
            case XmlEventKind::End: {
                if (ours.empty()) return false;
                const bool sml = ours.back();
                const std::string_view local = names.back();
                ours.pop_back();
                names.pop_back();
                if (!on_end(sml, local)) return false;
                break;
            }
            case XmlEventKind::Text:
                // Outside the root only XML white space is accepted. Character data sections and
                // references there fail outright.
                if (ours.empty()) {
                    for (char c : ev->content)
                        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
                    break;
                }
                if (!on_text(ev->content)) return false;
                break;
            case XmlEventKind::CData:
                if (ours.empty()) return false;
                if (!on_text(ev->content)) return false;
                break;
            case XmlEventKind::Ref: {
                if (ours.empty()) return false;
                auto text = ev->resolve_reference();
                if (!text || !on_text(*text)) return false;
                break;
            }
            case XmlEventKind::DocType: return false;
            case XmlEventKind::Eof: return roots == 1 && ours.empty() && reader.depth() == 0;
            default: break;
        }
    }
}

// The shared-string table; none when the part is unreadable.
std::optional<std::vector<std::string>> read_shared_strings(std::string_view xml) {
    std::vector<std::string> table;
    bool in_item = false;
    // Counts open `t`s instead of using a flag, so text is collected from a `t` at any depth in
    // the item. An item with two runs holding "ab" and "cd" becomes "abcd".
    size_t t_depth = 0;
    const bool ok = walk_part(
        xml,
        [&](bool sml, std::string_view local, const XmlEvent&) {
            if (sml && local == "si") {
                if (in_item) return false;  // an item inside an item is no shared-string table
                in_item = true;
                // Added at the start of the item, so an empty item still takes a place and the
                // indices of later strings stay right.
                table.emplace_back();
            } else if (sml && local == "t" && in_item) {
                ++t_depth;
            }
            return true;
        },
        [&](bool sml, std::string_view local) {
            if (sml && local == "si") {
                in_item = false;
                // Decoded once the whole item is joined, because an escape may arrive in several
                // pieces of text.
                table.back() = decode_xhhhh_escapes(table.back());
            } else if (sml && local == "t" && in_item && t_depth > 0) {
                --t_depth;
            }
            return true;
        },
        [&](std::string_view text) {
            if (in_item && t_depth > 0) table.back().append(text);
            return true;
        });
    if (!ok) return std::nullopt;
    return table;
}

}  // namespace

std::string decode_xhhhh_escapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    // Works in UTF-16 because an escape stands for one code unit, not one character.
    // "_xD83D__xDE00_" gives two surrogates that form a single character only when converted
    // together.
    std::vector<uint16_t> units;
    units.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // The length test comes first and keeps text[pos + 6] in range. "_x0041_" becomes "A".
        // Output is not scanned again, so "_x005F_x0041_" becomes the literal text "_x0041_".
        if (text[pos] == '_' && pos + 6 < text.size() && text[pos + 1] == 'x' && is_hex(text[pos + 2]) &&
            is_hex(text[pos + 3]) && is_hex(text[pos + 4]) && is_hex(text[pos + 5]) && text[pos + 6] == '_') {
            uint16_t u = 0;
            std::from_chars(text.data() + pos + 2, text.data() + pos + 6, u, 16);
            units.push_back(u);
            pos += 7;
            continue;
        }
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (c >= 0x10000) {
            // Splits a character beyond 16 bits into a surrogate pair: U+1F600 gives D83D and
            // DE00.
            units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(c));
        }
    }
    return drel::base::utf16_to_utf8_lossy(units);
}

std::optional<WorkbookPartMap> open_embedded_workbook(std::span<const uint8_t> package) {
    if (package.size() > kWorkbookMaxBytes) return std::nullopt;
    auto archive = drel::platform::ZipArchive::open_borrowed(package);
    if (!archive || archive->entry_count() > kWorkbookMaxEntries) return std::nullopt;
    WorkbookPartMap parts;
    uint64_t total = 0;
    for (size_t i = 0; i < archive->entry_count(); ++i) {
        auto info = archive->entry_info(i);
        // Methods 0 and 8 are stored and deflated. One encrypted entry or one with another method
        // rejects the whole package, even if no sheet would need it.
        if (!info || info->encrypted || (info->method != 0 && info->method != 8)) return std::nullopt;
        const std::string name = archive->entry_name(i);
        // Names ending in a slash are directories and have no content to keep.
        if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;
        if (archive->declared_size(i) > kWorkbookMaxBytes) return std::nullopt;
        // All parts share one budget for unpacked bytes, so each read gets just what earlier parts
        // have left. The declared size tested above is a claim of the archive, so the bytes
        // actually read are counted too.
        const uint64_t room = total < kWorkbookMaxBytes ? kWorkbookMaxBytes - total : 0;
        auto bytes = archive->read_string(i, room);
        if (!bytes) return std::nullopt;
        total += bytes->size();
        if (total > kWorkbookMaxBytes) return std::nullopt;
        // A name given twice fails the package, which avoids choosing between two contents for one
        // part.
        if (!parts.emplace(name, std::move(*bytes)).second) return std::nullopt;
    }
    return parts;
}

std::optional<SheetCells> read_sheet_cells(const WorkbookPartMap& parts, std::string_view sheet_part) {
    std::vector<std::string> strings;
    // A workbook may lack this part. The table is then empty, and any cell that refers to a shared
    // string fails the index test later. A part that is present but unreadable fails at once.
    if (auto it = parts.find(std::string_view("xl/sharedStrings.xml")); it != parts.end()) {
        auto table = read_shared_strings(it->second);
        if (!table) return std::nullopt;
        strings = std::move(*table);
    }
    const auto sheet = parts.find(sheet_part);
    if (sheet == parts.end()) return std::nullopt;

    // The open cell: its attributes, whether its first `v` was seen, and the
    // elements open below it.
    struct Cell {
        std::string ref;
        std::optional<std::string> type;
        size_t depth = 0;               // elements open below the cell
        std::optional<std::string> value;  // text of the first direct `v`
        size_t v_depth = 0;             // > 0 while inside that `v`
        std::optional<std::string> inline_text;  // texts of the `t`s of the first direct `is`
        size_t is_depth = 0;            // > 0 while inside that `is`
        size_t t_depth = 0;             // `t`s open inside it
    };
    // Holds a value exactly while the walk is inside a cell; the callbacks use this to tell cell
    // content from the rest of the sheet.
    std::optional<Cell> cell;
    // Cells as read; sorted and checked for repeated references at the end
    // (cheaper than keeping a sorted map while 100,000 cells arrive).
    std::vector<std::pair<std::string, SheetCellValue>> cells;

    // Turns the open cell into a value at its end tag, when all its text has arrived. A cell
    // without a type is a number, and a number without text is kept as an empty SheetNumber
    // instead of failing.
    const auto finish = [&]() -> bool {
        Cell& c = *cell;
        SheetCellValue value;
        const std::string type = c.type.value_or("n");
        if (type == "n") {
            if (!c.value || c.value->empty()) {
                value = SheetNumber{};
            } else {
                auto v = parse_decimal(*c.value);
                if (!v) return false;
                value = SheetNumber{*v};
            }
        } else if (type == "s") {
            if (!c.value) return false;
            auto index = parse_index(*c.value);
            // With three shared strings, "2" is the last valid index and "3" fails the sheet.
            if (!index || *index >= strings.size()) return false;
            // Not decoded here, since the table already was. A second pass would turn the literal
            // text "_x0041_" into "A".
            value = strings[*index];
        } else if (type == "str") {
            // A missing `v` gives an empty string here, whereas an "inlineStr" cell without its
            // `is` fails.
            value = decode_xhhhh_escapes(c.value.value_or(""));
        } else if (type == "inlineStr") {
            if (!c.inline_text) return false;
            value = decode_xhhhh_escapes(*c.inline_text);
        } else {
            return false;
        }
        cells.emplace_back(std::move(c.ref), std::move(value));
        // Ends the life of what `c` refers to, so the reference and value are moved out first.
        cell.reset();
        return true;
    };

    const bool ok = walk_part(
        sheet->second,
        [&](bool sml, std::string_view local, const XmlEvent& e) {
            if (!cell) {
                // Rows and other surroundings are passed over; a cell is recognised by its name at
                // any depth.
                if (!sml || local != "c") return true;
                Cell c;
                bool has_ref = false;
                // The first `r` and the first `t` count, and other attributes are ignored. A cell
                // without `r` fails, as it would have no key in the result.
                for (const auto& a : e.attributes()) {
                    if (!a || (a->name != "r" && a->name != "t")) continue;
                    auto v = a->value();
                    if (!v) return false;
                    if (a->name == "r") {
                        if (has_ref) continue;
                        c.ref = std::move(*v);
                        has_ref = true;
                    } else if (!c.type) {
                        c.type = std::move(*v);
                    }
                }
                if (!has_ref) return false;
                cell = std::move(c);
                return true;
            }
            Cell& c = *cell;
            // Taken before the depth is raised, so it is true for children of the cell itself and
            // false for anything deeper.
            const bool direct = c.depth == 0;
            ++c.depth;
            // Foreign elements change just the general depth. The end callback makes the same
            // distinction; if the two differed, the counters below would drift and text would be
            // collected in the wrong place.
            if (!sml) return true;
            if (local == "c") return false;  // a cell inside a cell is not a sheet we read
            if (direct && local == "f") return false;  // formula cells are not read
            // Raising the counters has to come before the tests that open `v` and `is`. In the
            // other order the opening element would be counted twice, and its end tag would leave
            // the counter at 1.
            if (c.v_depth > 0) ++c.v_depth;
            if (c.is_depth > 0) {
                ++c.is_depth;
                if (local == "t") ++c.t_depth;
            }
            // A second direct `v` leaves v_depth at 0, so its text is ignored.
            if (direct && local == "v" && !c.value) {
                c.value.emplace();
                c.v_depth = 1;
            } else if (direct && local == "is" && !c.inline_text) {
                c.inline_text.emplace();
                c.is_depth = 1;
            }
            return true;
        },
        [&](bool sml, std::string_view local) {
            if (!cell) return true;
            Cell& c = *cell;
            // At depth 0 the end tag belongs to the cell itself, and the cell is stored.
            if (c.depth == 0) return sml && local == "c" ? finish() : true;
            --c.depth;
            if (!sml) return true;
            if (c.v_depth > 0) --c.v_depth;
            if (c.is_depth > 0) {
                if (local == "t" && c.t_depth > 0) --c.t_depth;
                --c.is_depth;
            }
            return true;
        },
        [&](std::string_view text) {
            if (!cell) return true;
            Cell& c = *cell;
            if (c.v_depth > 0) c.value->append(text);
            // Text directly in `is` but outside a `t` is skipped; the texts of several runs are
            // joined in order.
            if (c.is_depth > 0 && c.t_depth > 0) c.inline_text->append(text);
            return true;
        });
    if (!ok || cell) return std::nullopt;
    // Sorting by the reference as text puts "A10" before "A2". That is enough here, as equal
    // references end up next to each other for the test below.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < cells.size(); ++i)
        if (cells[i].first == cells[i - 1].first) return std::nullopt;  // a reference given twice
    SheetCells out;
    // The entries arrive sorted and without repeats, so the end is a good hint for each insertion.
    for (auto& c : cells) out.emplace_hint(out.end(), std::move(c.first), std::move(c.second));
    return out;
}

}  // namespace tressel::docx
