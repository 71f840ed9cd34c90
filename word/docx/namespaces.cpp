/*
 * Turns a namespace URI into the fixed prefix the rest of the library uses, by a linear,
 * byte-exact search through constant tables. The two public lookups share one scan of the known,
 * package and Strict tables; the wider one then tries the `Requires` table and finally falls back
 * to "?". An empty prefix is the internal sign for "not found" and passes from the table search up
 * through both lookups. Everything returned views a string literal, so results stay valid for the
 * life of the program.
 */
#include "docx/namespaces.h"

namespace tressel::docx {
namespace {

// The macros work by adjacent-literal concatenation, so each URI is one compile-time string. They
// are undefined again after the last table.
#define T_HOST "http://schemas.openxmlformats.org"
#define O_HOST "http://schemas.microsoft.com"
#define S_HOST "http://purl.oclc.org"

// These rows are declared together on one root, so prefixes must stay distinct here: XML forbids
// declaring the same prefix twice on an element. Moving a row changes the order of the written
// declarations.
constexpr NamespacePrefix kKnown[] = {
    {"w", T_HOST "/wordprocessingml/2006/main"},
    {"r", T_HOST "/officeDocument/2006/relationships"},
    {"wp", T_HOST "/drawingml/2006/wordprocessingDrawing"},
    {"a", T_HOST "/drawingml/2006/main"},
    {"a14", O_HOST "/office/drawing/2010/main"},
    {"asvg", O_HOST "/office/drawing/2016/SVG/main"},
    {"c", T_HOST "/drawingml/2006/chart"},
    {"pic", T_HOST "/drawingml/2006/picture"},
    {"mc", T_HOST "/markup-compatibility/2006"},
    {"w14", O_HOST "/office/word/2010/wordml"},
    {"wpi", O_HOST "/office/word/2010/wordprocessingInk"},
    {"w15", O_HOST "/office/word/2012/wordml"},
    {"wp14", O_HOST "/office/word/2010/wordprocessingDrawing"},
    {"wps", O_HOST "/office/word/2010/wordprocessingShape"},
    {"wpg", O_HOST "/office/word/2010/wordprocessingGroup"},
    {"wpc", O_HOST "/office/word/2010/wordprocessingCanvas"},
    {"dgm", T_HOST "/drawingml/2006/diagram"},
    {"dsp", O_HOST "/office/drawing/2008/diagram"},
    {"m", T_HOST "/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", O_HOST "/office/drawing/2014/chartex"},
    {"cx1", O_HOST "/office/drawing/2015/9/8/chartex"},
    {"cx2", O_HOST "/office/drawing/2015/10/21/chartex"},
    {"cx3", O_HOST "/office/drawing/2016/5/9/chartex"},
    {"cx4", O_HOST "/office/drawing/2016/5/10/chartex"},
    {"cx5", O_HOST "/office/drawing/2016/5/11/chartex"},
    {"cx6", O_HOST "/office/drawing/2016/5/12/chartex"},
    {"cx7", O_HOST "/office/drawing/2016/5/13/chartex"},
    {"cx8", O_HOST "/office/drawing/2016/5/14/chartex"},
    {"am3d", O_HOST "/office/drawing/2017/model3d"},
    {"a3danim", O_HOST "/office/drawing/2018/animation/model3d"},
    {"a1611", O_HOST "/office/drawing/2016/11/main"},
};

constexpr NamespacePrefix kPackage[] = {
    {"b", T_HOST "/officeDocument/2006/bibliography"},
    {"rel", T_HOST "/package/2006/relationships"},
    {"ct", T_HOST "/package/2006/content-types"},
    {"cp", T_HOST "/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"ep", T_HOST "/officeDocument/2006/extended-properties"},
    {"op", T_HOST "/officeDocument/2006/custom-properties"},
    {"vt", T_HOST "/officeDocument/2006/docPropsVTypes"},
};

// Each prefix here also occurs in kKnown, so both spellings of a namespace give the same element
// names: the Strict and the Transitional main WordprocessingML URIs both become "w". The mapping
// is therefore not reversible, since "w" alone does not tell which URI was read.
constexpr NamespacePrefix kStrict[] = {
    {"w", S_HOST "/ooxml/wordprocessingml/main"},
    {"r", S_HOST "/ooxml/officeDocument/relationships"},
    {"wp", S_HOST "/ooxml/drawingml/wordprocessingDrawing"},
    {"a", S_HOST "/ooxml/drawingml/main"},
    {"pic", S_HOST "/ooxml/drawingml/picture"},
    {"m", S_HOST "/ooxml/officeDocument/math"},
    {"c", S_HOST "/ooxml/drawingml/chart"},
};

// Kept apart because table_prefix_for_namespace must not find these. Moving a row into another
// table would change how elements of that namespace are named.
constexpr NamespacePrefix kRequires[] = {
    {"w16", O_HOST "/office/word/2018/wordml"},
    {"w16cex", O_HOST "/office/word/2018/wordml/cex"},
    {"w16cid", O_HOST "/office/word/2016/wordml/cid"},
    {"w16se", O_HOST "/office/word/2015/wordml/symex"},
    {"w16sdtdh", O_HOST "/office/word/2020/wordml/sdtdatahash"},
};

#undef T_HOST
#undef O_HOST
#undef S_HOST

// No row may have an empty prefix, because callers would take it for a miss.
std::string_view find_in(std::span<const NamespacePrefix> table, std::string_view uri) {
    for (const auto& row : table)
        if (row.uri == uri) return row.prefix;
    return {};
}

}  // namespace

const std::span<const NamespacePrefix> KNOWN_NAMESPACES{kKnown};
const std::span<const NamespacePrefix> PACKAGE_NAMESPACES{kPackage};
const std::span<const NamespacePrefix> STRICT_NAMESPACES{kStrict};
const std::span<const NamespacePrefix> REQUIRES_NAMESPACES{kRequires};

std::string_view table_prefix_for_namespace(std::string_view uri) {
    // The arrays differ in length and thus in type, so each is converted to a span to give the
    // initializer list a single element type.
    for (auto table : {std::span<const NamespacePrefix>(kKnown), std::span<const NamespacePrefix>(kPackage),
                       std::span<const NamespacePrefix>(kStrict)})
        if (auto p = find_in(table, uri); !p.empty()) return p;
    return {};
}

std::string_view prefix_for_namespace(std::string_view uri) {
    if (auto p = table_prefix_for_namespace(uri); !p.empty()) return p;
    if (auto p = find_in(kRequires, uri); !p.empty()) return p;
    // "?" cannot be a real XML prefix, so it never collides with a table row. The SVG namespace,
    // for one, is in no table and ends here.
    return "?";
}

}  // namespace tressel::docx
