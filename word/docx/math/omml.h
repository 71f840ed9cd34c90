#pragma once
// Office Math markup (OMML): `m:oMath` elements read into equation node
// lists and written back, the document's math properties (`m:mathPr`), and
// the checks that lift one shared run size and colour off an equation.
//
// The reader never fails: markup it does not know is skipped, missing
// properties take their OMML defaults, and content nested deeper than 64
// levels is dropped (the structure holding it stays, with empty arguments).
// Names are matched as the element tree normalises them ("m:", "w:", "mc:").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/document_settings.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr uint32_t kOmmlMaxDepth = 64;
inline constexpr size_t kOmmlMaxMatrixRows = 1000;
inline constexpr size_t kOmmlMaxMatrixCells = 64;
inline constexpr size_t kOmmlMaxMatrixColumns = 64;
inline constexpr float kOmmlMaxRunSize = 1638;
inline constexpr float kMathMaxWrapIndent = 1584;

// The document's math properties, as the word model holds them.
using doc::MathBrkBin;
using doc::MathBrkBinSub;
using doc::MathSettings;

// ---- Reading ---------------------------------------------------------------

// An `m:oMath`: its nodes (neighbouring equal runs merged), the element
// written back as `omml`, the given justification, `linear` false.
doc::Math read_omath(const XmlElement& omath, doc::MathJc jc);
// The justification of an `m:oMathPara` (`m:oMathParaPr/m:jc`).
doc::MathJc read_omath_para_jc(const XmlElement& para);
// Appends the nodes of one element read at `depth`.
void read_omml(const XmlElement& e, uint32_t depth, doc::MList& out);
// Steps over the rows (`m:mr`, at most 1000) of an `m:m` read at `depth`:
// each row is its `m:e` cells in order (at most 64), a cell past the depth
// bound empty.
class MatrixRowReader {
public:
    MatrixRowReader(const XmlElement& matrix, uint32_t depth) : matrix_(matrix), depth_(depth) {}
    std::optional<std::vector<doc::MList>> next();

private:
    const XmlElement& matrix_;
    uint32_t depth_;
    size_t pos_ = 0;
    size_t given_ = 0;
};
inline std::optional<std::vector<doc::MList>> read_matrix_row(MatrixRowReader& rows) { return rows.next(); }
// On/off of a math property: `m:val` trimmed; none is on, "0", "off",
// "false", "False" and "FALSE" are off.
bool read_math_on_off(const XmlElement& e);
// The run text of an `m:r` or `w:r`: `m:t`/`w:t` text (symbol fonts mapped
// to Unicode), tabs, non-breaking hyphens and `w:sym` characters.
std::string collect_math_run_text(const XmlElement& run);

// The one size every run of the equation has, when the markup's every
// `w:sz` and `w:szCs` says the same.
std::optional<float> uniform_math_run_size(const XmlElement& omath, const doc::MList& nodes);
// The one colour every run has: taken off the runs and returned; otherwise
// nothing changes.
std::optional<doc::Rgb> take_uniform_math_run_color(doc::MList& nodes);

// The math properties of the settings part.
MathSettings read_math_settings(const XmlElement& math_pr);

// ---- Writing ---------------------------------------------------------------

// Appends one equation: the kept OMML byte for byte while it still stands
// for the equation (it parses, holds no relationship ids, and its lifted
// colour is still the carrying run's colour); otherwise OMML made from the
// nodes, or from the linear text when there are none. Display equations go
// in an `m:oMathPara`.
void write_equation(std::string& out, std::string_view linear, bool display, const doc::Math& math,
                    std::optional<doc::Rgb> run_color);
// Appends the OMML elements of a node list; nothing below depth 64.
void write_omml(std::string& out, const doc::MList& nodes, uint32_t depth);
// The fragment inside an element that declares the document namespaces.
std::string wrap_omml_fragment(std::string_view fragment);
// <name m:val="c"/>, an empty value for an absent character.
void write_math_char_val(std::string& out, std::string_view name, std::optional<char32_t> c);
// Gives every run without a colour of its own the colour.
void fill_math_run_color(doc::MList& nodes, doc::Rgb color);

}  // namespace tressel::docx
