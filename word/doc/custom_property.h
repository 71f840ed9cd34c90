#pragma once
// One custom document property (docProps/custom.xml) as the word model keeps
// it and the package writer writes it.

#include <string>

namespace tressel::doc {

// `kind` is the local name of the value element (a docPropsVTypes type such
// as lpwstr, i4, bool), or "raw" when the value element is kept whole;
// `value` is the element's text, or for "raw" the element as XML text.
struct CustomProperty {
    std::string name;
    std::string kind;
    std::string value;
    bool operator==(const CustomProperty&) const = default;
};

}  // namespace tressel::doc
