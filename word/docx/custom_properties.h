#pragma once
// The custom-properties part (docProps/custom.xml): user-defined document
// properties written from the model's list alone.

#include <span>
#include <string>
#include <string_view>

#include "word/doc/custom_property.h"

namespace tressel::docx {

using doc::CustomProperty;

// The 22 value types read and written by name (docPropsVTypes local names);
// a value element of any other type is kept whole as "raw".
bool is_custom_property_kind(std::string_view kind);

inline constexpr std::string_view kCustomPropertiesNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr std::string_view kDocPropsVTypesNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr std::string_view kCustomPropertiesFmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// True when a kept variant element can go into the part as it is: strict
// namespaced XML that is exactly one element with only white space beside it.
bool is_kept_variant_markup(std::string_view raw);

// The part's text. Property ids count from 2 over the entries with a name;
// an entry without a name is skipped, a kept variant that fails the check is
// left out (its id stays used), and unknown types are written as lpwstr.
std::string write_custom_properties(std::span<const CustomProperty> entries);

}  // namespace tressel::docx
