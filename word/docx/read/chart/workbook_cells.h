#pragma once
// A small reader of embedded chart workbooks: the package opened into its
// parts under tight limits, and one worksheet read into a map of cell values,
// streaming (no tree), so memory follows the cells kept. Only the cell forms
// chart data needs are read (numbers, shared strings, strings, inline
// strings); anything else makes the sheet unreadable, and the caller counts
// that as no match.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tressel::docx {

inline constexpr uint64_t kWorkbookMaxBytes = 16'777'216;
inline constexpr size_t kWorkbookMaxEntries = 1'024;

// Part name (as the archive gives it) to bytes.
using WorkbookPartMap = std::map<std::string, std::string, std::less<>>;

struct SheetNumber {
    std::optional<double> value;  // none: a number cell without a value
    bool operator==(const SheetNumber&) const = default;
};
// A number, or a text.
using SheetCellValue = std::variant<SheetNumber, std::string>;
// Cell reference exactly as written ("B2") to its value.
using SheetCells = std::map<std::string, SheetCellValue, std::less<>>;

// The entries of a package of at most 16 MiB and 1,024 entries, folders
// skipped, 16 MiB of data in all; none for anything past the limits, an entry
// that cannot be read, or a name given twice.
std::optional<WorkbookPartMap> open_embedded_workbook(std::span<const uint8_t> package);

// The cells of one worksheet part, with the shared strings of
// "xl/sharedStrings.xml"; none when a part is missing, is not well-formed
// UTF-8 XML, or holds a cell this reader does not take (a formula, a boolean
// or error cell, a bad number or index, a reference given twice).
std::optional<SheetCells> read_sheet_cells(const WorkbookPartMap& parts, std::string_view sheet_part);

// A text with its "_xHHHH_" escapes as the UTF-16 code units they name (a
// lone surrogate as U+FFFD).
std::string decode_xhhhh_escapes(std::string_view text);

}  // namespace tressel::docx
