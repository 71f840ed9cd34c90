#pragma once
// The check every kept markup fragment passes before it is spliced into a
// written part unchanged (latent styles, kept run-level markup, content
// control property markup): exactly one element, of the expected name or of
// an allowed kind, every prefix bound by the written root or by the
// fragment itself, no XML or document type declaration, and no `r:`
// attribute, since nothing remaps the relationships such a fragment names.

#include <optional>
#include <string>
#include <string_view>

namespace tressel::docx {

enum class FragmentKind : uint8_t {
    Named,     // the element must have the expected name
    RunLevel,  // any element that may stand between runs of a paragraph
    Any,       // one element of any name
};

// None when the fragment may be spliced; else why not.
std::optional<std::string> check_kept_fragment(std::string_view xml, FragmentKind kind, std::string_view expected = {});

}  // namespace tressel::docx
