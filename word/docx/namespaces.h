#pragma once
// The fixed prefix the word library gives each namespace it knows. Elements
// and attributes are named with these prefixes when read, whatever prefix the
// producer used, and the same prefixes are declared on the roots of written
// parts.

#include <span>
#include <string_view>

namespace tressel::docx {

struct NamespacePrefix {
    std::string_view prefix;
    std::string_view uri;
};

// WordprocessingML, DrawingML, VML, Office Math and the Office extensions
// (34 rows, in the order they are declared on written roots).
extern const std::span<const NamespacePrefix> KNOWN_NAMESPACES;
// Package and document-property parts (11 rows).
extern const std::span<const NamespacePrefix> PACKAGE_NAMESPACES;
// The Strict namespaces under the Transitional prefixes (7 rows).
extern const std::span<const NamespacePrefix> STRICT_NAMESPACES;
// Further Word extensions, used only to canonicalise `Requires` (5 rows).
extern const std::span<const NamespacePrefix> REQUIRES_NAMESPACES;

// Namespace URIs named in code.
inline constexpr std::string_view kWordMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kPackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kSvgNs = "http://www.w3.org/2000/svg";
inline constexpr std::string_view kDrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kDrawingChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kOfficeRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kSpreadsheetMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The prefix of the first row of the known, package and Strict tables (in
// that order) whose URI is byte-equal; else of the matching `Requires` row;
// else "?".
std::string_view prefix_for_namespace(std::string_view uri);

// The prefix the element tree names a namespace with: the first of the known,
// package and Strict tables; empty when none lists it.
std::string_view table_prefix_for_namespace(std::string_view uri);

}  // namespace tressel::docx
