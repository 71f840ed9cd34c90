// The namespace-resolved tree on arbitrary bytes: every node's outer XML must
// read back as a tree whose root has the node's namespace, local name and
// attributes (apart from the declarations the outer XML adds); random splices
// keep their bookkeeping; kept variant markup that passes the check always
// gives a well-formed custom-properties part.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx/custom_properties.h"
#include "docx/font_table.h"
#include "docx/write/settings_merge.h"
#include "docx/xml_patch.h"
#include "platform/xml_wellformed.h"

using namespace tressel::docx;

#include <cstdio>
#define check(ok) do { if (!(ok)) { std::fprintf(stderr, "check failed line %d\n", __LINE__); std::abort(); } } while (0)

static std::vector<XmlNsAttribute> without_declarations(const std::vector<XmlNsAttribute>& attrs) {
    std::vector<XmlNsAttribute> out;
    for (const auto& a : attrs)
        if (a.namespace_uri != XMLNS_NAMESPACE) out.push_back(a);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view src(reinterpret_cast<const char*>(data), size);
    auto tree = read_xml_ns_tree(src);
    // The root read alone is accepted exactly where the tree is, and is the tree's root.
    if (const auto root = read_xml_ns_root(src)) {
        check(tree.has_value() && root->children.empty() && root->name == (*tree)[0].name &&
              root->namespace_uri == (*tree)[0].namespace_uri && root->attributes == (*tree)[0].attributes &&
              root->start == (*tree)[0].start && root->content_end == (*tree)[0].content_end &&
              root->end == (*tree)[0].end);
    } else {
        check(!tree.has_value());
    }
    if (tree) {
        check(!tree->empty() && !(*tree)[0].parent);
        for (size_t i = 0; i < tree->size() && i < 2000; ++i) {
            const XmlNsElement& e = (*tree)[i];
            check(e.start <= e.content_start && e.content_start <= e.content_end && e.content_end <= e.end &&
                  e.end <= size);
            auto outer = xml_ns_outer_xml(*tree, src, i);
            check(outer.has_value());
            auto back = read_xml_ns_tree(*outer);
            check(back.has_value());
            const XmlNsElement& r = (*back)[0];
            check(r.namespace_uri == e.namespace_uri && r.local_name == e.local_name);
            check(without_declarations(r.attributes) == without_declarations(e.attributes));
        }
    }
    // Splices drawn from the input's own bytes.
    if (size >= 4) {
        std::vector<TextSplice> edits;
        for (size_t i = 0; i + 3 < size && edits.size() < 8; i += 4)
            edits.push_back({data[i] % (size + 1), data[i + 1] % (size + 1), std::string(data[i + 2] % 4, 'x')});
        if (auto out = splice_text(src, edits)) {
            int64_t expect = static_cast<int64_t>(size);
            for (const auto& e : edits) expect += static_cast<int64_t>(e.replacement.size()) - static_cast<int64_t>(e.end - e.start);
            check(static_cast<int64_t>(out->size()) == expect);
        }
    }
    if (is_kept_variant_markup(src)) {
        const CustomProperty entries[] = {{"p", "raw", std::string(src)}};
        check(drel::platform::xml_check_well_formed(write_custom_properties(entries)).has_value());
    }
    // The bytes as a kept settings part: any merge result indexes again.
    static const std::string generated =
        "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
        "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"800\"/><w:compat><w:compatSetting "
        "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>"
        "</w:compat><m:mathPr/></w:settings>";
    if (auto merged = merge_settings(src, generated)) check(read_settings_index(*merged).has_value());
    // The font table patch only inserts, and its result still reads.
    if (auto patched = add_font_alt_names(src)) {
        check(patched->size() > size);
        auto before = read_xml_ns_tree(src);
        auto after = read_xml_ns_tree(*patched);
        if (before) check(after.has_value() && after->size() > before->size());
    }
    return 0;
}
