/*
 * Merges a generated settings part into one that was kept, so that settings the model does not
 * hold keep their original bytes. Each text is first indexed: a strict well-formedness pass, a
 * parsed tree for names and flags, and a second raw pass for byte offsets. merge_settings then
 * walks the kept children, replacing, dropping or copying each one, and inserts what is left of
 * the generated ones by SETTINGS_ORDER. An index holds offsets and no text, so it is only usable
 * with the exact string it was built from. Every failure comes back as nullopt or false, so a
 * half-merged part is not returned.
 */
#include "docx/write/settings_merge.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/utf.h"
#include "docx/namespaces.h"
#include "docx/protection.h"
#include "docx/xml.h"
#include "docx/text_filters.h"
#include "platform/xml_reader.h"

namespace tressel::docx {
namespace {

using drel::platform::XmlEventKind;

// Both limits make indexing fail instead of cutting the text short. kMaxOpen counts open elements
// with the root included, so a tag met while 256 are open is refused, even an empty one.
constexpr uint64_t kMaxElements = 8'000'000;
constexpr size_t kMaxOpen = 256;

// Replaced by the generated element, or removed when it has none.
constexpr std::string_view kReplaced[] = {
    "w:removePersonalInformation", "w:removeDateAndTime",     "w:mirrorMargins",
    "w:attachedTemplate",          "w:linkStyles",            "w:trackRevisions",
    "w:doNotTrackMoves",           "w:defaultTabStop",
    "w:autoHyphenation",           "w:consecutiveHyphenLimit", "w:hyphenationZone",
    "w:doNotHyphenateCaps",        "w:evenAndOddHeaders",     "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing", "w:characterSpacingControl", "w:footnotePr",
    "w:endnotePr",                 "w:doNotAutoCompressPictures",
};
// The kept element stands; the generated one is only inserted when none is kept.
constexpr std::string_view kKeptFirst[] = {"w:displayBackgroundShape", "m:mathPr"};
// The model holds an enforced protection: the first kept one is replaced by
// the generated one or removed. One that is not enforced is the kept part's
// own and stays unless the model has a protection to write.
constexpr std::string_view kProtection = "w:documentProtection";
// These two and the compatibility mode setting are the only children of w:compat that the
// generated part may change; other kept children are copied through.
constexpr std::string_view kDoNotWrap = "w:doNotWrapTextWithPunct";
constexpr std::string_view kBalance = "w:balanceSingleByteDoubleByteWidth";

template <size_t N>
bool one_of(std::string_view name, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// A generated child whose name fails this test is never added on its own. A generated w:zoom, for
// instance, is dropped and the kept one, if there is one, stands.
bool inserted_when_missing(std::string_view name) {
    return one_of(name, kReplaced) || one_of(name, kKeptFirst) || name == "w:compat" || name == kProtection;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 and finding 0x80 means the
// offset falls inside a character. The end of the string counts as a boundary and is tested before
// s[offset] is read.
bool on_boundary(std::string_view s, uint64_t offset) {
    if (offset > s.size()) return false;
    return offset == s.size() || (static_cast<uint8_t>(s[offset]) & 0xC0) != 0x80;
}

// The range is half open, from start up to but not including end. Reversed, out-of-range or
// character-splitting offsets give nullopt, which callers pass on as a failed merge; an empty
// range is valid.
std::optional<std::string_view> slice(std::string_view s, uint64_t start, uint64_t end) {
    if (start > end || !on_boundary(s, start) || !on_boundary(s, end)) return std::nullopt;
    return s.substr(start, end - start);
}

// The text is accepted by the strict namespace profile as a whole: end tags
// match, every prefix declared, no attribute twice, no document type.
bool strict_well_formed(std::string_view text) {
    // The reader has to be run to the end, since a fault may sit in the last tag. Reaching Eof is
    // not enough by itself: the depth must also be back at 0.
    drel::platform::XmlNsReader reader(text, drel::platform::XmlNsProfile::Strict);
    while (true) {
        auto ev = reader.next();
        if (!ev) return false;
        if (ev->kind == XmlEventKind::Eof) return reader.depth() == 0;
    }
}

// Looks for r:id on the element and on its descendants. Such an id resolves only through the
// relationships of the part it stands in, so the merge mostly leaves these elements out. Nesting
// beyond 255 levels answers true, which bounds the recursion and errs towards dropping the
// element.
bool has_relationship_id(const XmlElement& e, size_t depth) {
    if (depth > 255) return true;
    if (xml_attr(e, "r:id")) return true;
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && has_relationship_id(*c, depth + 1)) return true;
    return false;
}

// A missing w:uri is accepted as the Word one. A setting of the same name under a different URI is
// not the modelled setting, so it is kept like any other unmodelled child.
bool is_compat_mode_setting(const XmlElement& e) {
    if (e.name != "w:compatSetting" || xml_attr(e, "w:name") != "compatibilityMode") return false;
    auto uri = xml_attr(e, "w:uri");
    return !uri || *uri == WORD_COMPAT_URI;
}

// The qualified name of the first start tag; none when the first element is
// an empty-element tag, or there is none.
std::optional<std::string_view> first_start_tag_name(std::string_view text) {
    drel::platform::XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEventKind::Eof || ev->kind == XmlEventKind::Empty) return std::nullopt;
        if (ev->kind == XmlEventKind::Start) return ev->name;
    }
}

// Walks the raw text for the byte range of each direct child of the root, then pairs those ranges
// by position with the children of the parsed tree. Two passes are needed because the offsets come
// from the text while the names and flags come from the tree. It calls itself for w:compat, and
// the nested offsets then count from the start of the compat element, not from the start of the
// part.
std::optional<SettingsIndex> index_settings_children(std::string_view text, std::string_view root_name,
                                                     const XmlElement& root) {
    drel::platform::XmlReader reader(text);
    SettingsIndex index;
    size_t depth = 0;
    uint64_t elements = 0;
    bool done = false;
    while (!done) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        switch (ev->kind) {
            // CDATA and a document type are refused at any depth. Eof here means that the input
            // ended before the root was closed, as a closed root leaves the loop through done.
            case XmlEventKind::CData:
            case XmlEventKind::DocType:
            case XmlEventKind::Eof: return std::nullopt;
            case XmlEventKind::Text:
                // Outside the root only blank text is allowed; inside it, text is passed over
                // because only element ranges are recorded.
                if (depth == 0 && !is_unicode_blank(ev->content)) return std::nullopt;
                break;
            case XmlEventKind::Ref:
                if (depth == 0) return std::nullopt;
                break;
            case XmlEventKind::Start:
            case XmlEventKind::Empty:
                if (++elements > kMaxElements || depth >= kMaxOpen) return std::nullopt;
                if (depth == 0) {
                    // The root has to be a start tag with the expected raw name. An empty-element
                    // root has no content range to insert into, so it fails here.
                    if (ev->kind != XmlEventKind::Start || ev->name != root_name) return std::nullopt;
                    // With a 12-byte root start tag followed by one 9-byte empty child and the end
                    // tag, content_start is 12, the child covers 12 to 21 and content_end is 21.
                    index.content_start = ev->end;
                    depth = 1;
                } else {
                    if (depth == 1) {
                        SettingsChild child;
                        child.start = ev->begin;
                        child.end = ev->end;  // an empty-element tag; a start tag's end comes later
                        index.children.push_back(std::move(child));
                    }
                    if (ev->kind == XmlEventKind::Start) ++depth;
                }
                break;
            case XmlEventKind::End:
                if (depth == 0) return std::nullopt;
                --depth;
                // Back at depth 1, the element just closed is the last child pushed, so its
                // provisional end moves from the end of its start tag to the end of its end tag.
                if (depth == 1) index.children.back().end = ev->end;
                if (depth == 0) {
                    index.content_end = ev->begin;
                    done = true;
                }
                break;
            default: break;  // comments, processing instructions, the declaration
        }
    }
    std::vector<const XmlElement*> tree_children;
    for (const XmlNode& n : root.children)
        if (const XmlElement* c = n.element()) tree_children.push_back(c);
    // The pairing below relies on both passes seeing the same children in the same order. A
    // differing count would attach names to the wrong byte ranges, so the index is given up.
    if (tree_children.size() != index.children.size()) return std::nullopt;
    for (size_t i = 0; i < tree_children.size(); ++i) {
        SettingsChild& child = index.children[i];
        const XmlElement& e = *tree_children[i];
        // The name is taken from the tree and not from the raw tag, whose prefix may differ; later
        // comparisons all use this form.
        child.name = e.name.str();
        child.has_rel_id = has_relationship_id(e, 0);
        child.is_compat_mode = is_compat_mode_setting(e);
        child.enforced_protection = child.name == kProtection && protection_enforced(e);
        if (child.name == "w:compat") {
            auto own = slice(text, child.start, child.end);
            if (!own) return std::nullopt;
            // A compat written as an empty-element tag gets no nested index. merge_compat and
            // has_unmodelled_settings both read a null nested as "no children".
            if (!own->ends_with("/>")) {
                // The compat element under the prefix its text uses.
                auto name = first_start_tag_name(*own);
                if (!name) return std::nullopt;
                auto nested = index_settings_children(*own, *name, e);
                if (!nested) return std::nullopt;
                child.nested = std::make_shared<const SettingsIndex>(std::move(*nested));
            }
        }
    }
    return index;
}

// Returns an empty view for a prefix that is not in the table, which callers treat as unknown.
std::string_view known_uri(std::string_view prefix) {
    for (const NamespacePrefix& ns : KNOWN_NAMESPACES)
        if (ns.prefix == prefix) return ns.uri;
    return {};
}

// Puts the declarations straight after the tag name, ahead of any attributes. The scan starts at 1
// to skip the opening bracket and stops at a slash, a closing bracket or a blank, so for an
// m:mathPr start tag without attributes it stops at offset 9. It decodes whole characters, so the
// cut cannot split one. An unknown prefix gives nullopt.
std::optional<std::string> insert_ns_declarations(std::string_view element, std::span<const std::string_view> prefixes) {
    size_t pos = 1;
    while (pos < element.size()) {
        size_t next = pos;
        const char32_t c = drel::base::decode_utf8(element, next);
        std::string one;
        drel::base::append_utf8(one, c);
        if (c == '/' || c == '>' || is_unicode_blank(one)) break;
        pos = next;
    }
    std::string decls;
    for (std::string_view p : prefixes) {
        const std::string_view uri = known_uri(p);
        if (uri.empty()) return std::nullopt;
        decls.append(" xmlns:").append(p).append("=\"").append(uri).append("\"");
    }
    std::string out(element.substr(0, pos));
    out += decls;
    out += element.substr(pos);
    return out;
}

using RootDeclarations = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// True when the prefix is absent from the declarations or bound there to another URI, since a
// generated element would then change its meaning once placed under that root. A prefix without a
// known URI gives false, as there is nothing to declare.
bool needs_namespace_declaration(std::string_view prefix, std::span<const std::pair<std::string, std::string>> declared) {
    const std::string_view uri = known_uri(prefix);
    if (uri.empty()) return false;
    return std::none_of(declared.begin(), declared.end(),
                        [&](const auto& d) { return d.first == prefix && d.second == uri; });
}

namespace {

// Makes a generated element fit under the kept root. Each of w, m and r that the root does not
// bind as expected is declared on the element, whether or not the element uses it; when all three
// are bound the text is copied unchanged.
std::optional<std::string> declare_missing_prefixes(std::string_view element, const RootDeclarations& root) {
    std::vector<std::string_view> missing;
    for (std::string_view p : {std::string_view("w"), std::string_view("m"), std::string_view("r")}) {
        if (needs_namespace_declaration(p, root)) missing.push_back(p);
    }
    if (missing.empty()) return std::string(element);
    return insert_ns_declarations(element, missing);
}


// One child of the merged output: its tree name, used to find insertion points, and the text to
// write. It owns both strings because generated text may have had declarations added.
struct Entry {
    std::string name;
    std::string text;
};

// A generated compat element or child with a declaration of `w` when the
// kept root does not bind it: a part read and written again gives the same
// text as the first write.
std::optional<std::string> declare_w_if_missing(std::string_view element, const RootDeclarations& root) {
    if (!needs_namespace_declaration("w", root)) return std::string(element);
    static constexpr std::string_view kW[] = {"w"};
    return insert_ns_declarations(element, kW);
}

// The kept compat element with the generated modelled children in it.
std::optional<std::string> merge_compat(std::string_view kept_text, const SettingsChild& kept, std::string_view gen_text,
                                        const SettingsChild& gen, const RootDeclarations& root) {
    // An empty kept compat has no content range to fill, so the generated element takes its place
    // whole.
    if (kept_text.ends_with("/>")) return declare_w_if_missing(gen_text, root);
    if (!kept.nested) return std::nullopt;
    const SettingsIndex& k = *kept.nested;
    static const SettingsIndex kNone{};
    // A generated compat without children acts as an empty list. The modelled children of the kept
    // compat are then removed and nothing is added.
    const SettingsIndex& g = gen.nested ? *gen.nested : kNone;
    auto gen_child_text = [&](const SettingsChild& c) { return slice(gen_text, c.start, c.end); };
    auto first_gen = [&](auto pred) -> const SettingsChild* {
        for (const SettingsChild& c : g.children)
            if (pred(c)) return &c;
        return nullptr;
    };
    // The first loop settles the kept children in their own order; the second adds generated ones
    // that had no kept counterpart. The seen flags link the two, so a modelled child is not
    // written twice.
    std::vector<Entry> entries;
    bool seen_mode = false, seen_wrap = false, seen_balance = false;
    for (const SettingsChild& c : k.children) {
        auto text = slice(kept_text, c.start, c.end);
        if (!text) return std::nullopt;
        const SettingsChild* replacement = nullptr;
        bool modelled = false;
        if (c.is_compat_mode) {
            modelled = true;
            // Only the first kept occurrence is exchanged for the generated one. A repeat finds
            // the flag set, gets no replacement and is dropped.
            if (!seen_mode) replacement = first_gen([](const SettingsChild& x) { return x.is_compat_mode; });
            seen_mode = true;
        } else if (c.name == kDoNotWrap || c.name == kBalance) {
            modelled = true;
            bool& seen = c.name == kDoNotWrap ? seen_wrap : seen_balance;
            if (!seen) replacement = first_gen([&](const SettingsChild& x) { return x.name == c.name; });
            seen = true;
        }
        if (!modelled) {
            // Unmodelled children pass through byte for byte, apart from those that hold a
            // relationship id.
            if (!c.has_rel_id) entries.push_back({c.name, std::string(*text)});
            continue;
        }
        // A modelled child that the generated part lacks is removed, because the generated part
        // decides these values.
        if (!replacement) continue;
        auto gtext = gen_child_text(*replacement);
        if (!gtext) return std::nullopt;
        auto declared = declare_w_if_missing(*gtext, root);
        if (!declared) return std::nullopt;
        entries.push_back({c.name, std::move(*declared)});
    }
    for (const SettingsChild& c : g.children) {
        // The default place is the end, and that is where the compatibility mode setting goes. The
        // two named elements search for an earlier place, and they do so afresh each time because
        // earlier insertions shift the positions.
        size_t at = entries.size();
        if (c.is_compat_mode) {
            if (seen_mode) continue;
        } else if (c.name == kDoNotWrap) {
            if (seen_wrap) continue;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == "w:allowSpaceOfSameStyleInTable" || entries[i].name == "w:compatSetting") {
                    at = i;
                    break;
                }
        } else if (c.name == kBalance) {
            if (seen_balance) continue;
            static constexpr std::string_view kBefore[] = {"w:noLeading",     "w:spaceForUL",      "w:noTabHangInd",
                                                           "w:wpJustification", "w:noColumnBalance",
                                                           "w:useSingleBorderforContiguousCells"};
            // Goes past the names that precede this element and stops at the first other w: child.
            // With w:noLeading, w:spaceForUL and w:compatSetting already in the list, the element
            // lands at index 2, ahead of w:compatSetting. Children under other prefixes are passed
            // over and do not stop the search.
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name.starts_with("w:") && !one_of(entries[i].name, kBefore)) {
                    at = i;
                    break;
                }
        } else {
            continue;
        }
        auto gtext = gen_child_text(c);
        if (!gtext) return std::nullopt;
        auto declared = declare_w_if_missing(*gtext, root);
        if (!declared) return std::nullopt;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{c.name, std::move(*declared)});
    }
    // The start and end tags come from the kept text, so its attributes and prefix survive. Text
    // and comments between its children are not carried over, since only the entries are written
    // in between.
    auto head = slice(kept_text, 0, k.content_start);
    auto tail = slice(kept_text, k.content_end, kept_text.size());
    if (!head || !tail) return std::nullopt;
    std::string out(*head);
    for (const Entry& e : entries) out += e.text;
    out += *tail;
    return out;
}

// Collects the URIs that the root element binds to w, m and r. Only the first start tag is read,
// so declarations further down do not count.
std::optional<RootDeclarations> root_declarations(std::string_view text) {
    drel::platform::XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEventKind::Eof || ev->kind == XmlEventKind::Empty) return std::nullopt;
        if (ev->kind != XmlEventKind::Start) continue;
        RootDeclarations out;
        for (const auto& attr : ev->attributes()) {
            if (!attr) return std::nullopt;
            auto value = attr->value();
            if (!value) return std::nullopt;
            // The six characters of "xmlns:" are cut off, which leaves the bare prefix that
            // needs_namespace_declaration compares.
            if (attr->name == "xmlns:w" || attr->name == "xmlns:m" || attr->name == "xmlns:r")
                out.emplace_back(std::string(attr->name.substr(6)), std::move(*value));
        }
        return out;
    }
}

}  // namespace

// The sequence in which w:settings children are placed. Insertion depends on the positions, so a
// new name must go in at its right place and the array size must grow with it; a size larger than
// the list would leave empty names at the end.
const std::array<std::string_view, 98> SETTINGS_ORDER = {
    "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
    "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
    "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
    "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
    "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
    "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign", "w:attachedTemplate",
    "w:linkStyles", "w:stylePaneFormatFilter", "w:stylePaneSortMethod", "w:documentType", "w:mailMerge",
    "w:revisionView", "w:trackRevisions", "w:doNotTrackMoves", "w:doNotTrackFormatting", "w:documentProtection",
    "w:autoFormatOverride", "w:styleLockTheme", "w:styleLockQFSet", "w:defaultTabStop", "w:autoHyphenation",
    "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:showEnvelope", "w:summaryLength",
    "w:clickAndTypeStyle", "w:defaultTableStyle", "w:evenAndOddHeaders", "w:bookFoldRevPrinting",
    "w:bookFoldPrinting", "w:bookFoldPrintingSheets", "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing", "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
    "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin", "w:drawingGridVerticalOrigin",
    "w:doNotShadeFormData", "w:noPunctuationKerning", "w:characterSpacingControl", "w:printTwoOnOne",
    "w:strictFirstAndLastChars", "w:noLineBreaksAfter", "w:noLineBreaksBefore", "w:savePreviewPicture",
    "w:doNotValidateAgainstSchema", "w:saveInvalidXml", "w:ignoreMixedContent", "w:alwaysShowPlaceholderText",
    "w:doNotDemarcateInvalidXml", "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt",
    "w:showXMLTags", "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
    "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
    "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade",
    "w:captions", "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
    "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator",
};

// A name that is not listed gets 98, the size of the array. It therefore sorts after every listed
// name, and a listed child is inserted ahead of it.
size_t settings_order_position(std::string_view name) {
    auto it = std::find(SETTINGS_ORDER.begin(), SETTINGS_ORDER.end(), name);
    return static_cast<size_t>(it - SETTINGS_ORDER.begin());
}

std::optional<SettingsIndex> read_settings_index(std::string_view text) {
    // A part the strict profile refuses (a mismatched end tag, an undeclared
    // prefix) is never indexed, so it is never kept and copied into output.
    if (!strict_well_formed(text)) return std::nullopt;
    // The tree has normalised names and can be checked against w:settings directly. The raw root
    // name is fetched separately because the offset pass compares it with the tag as written.
    auto root = read_xml_limited(text);
    if (!root || root->name != "w:settings") return std::nullopt;
    auto name = first_start_tag_name(text);
    if (!name) return std::nullopt;
    return index_settings_children(text, *name, *root);
}

// Tells whether the part holds something that would be lost if it were written from the model
// alone. Text that is not valid UTF-8 or cannot be indexed gives false, the same answer as a part
// with nothing extra.
bool has_unmodelled_settings(std::string_view bytes) {
    if (!drel::base::is_valid_utf8(bytes)) return false;
    auto index = read_settings_index(bytes);
    if (!index) return false;
    for (const SettingsChild& c : index->children) {
        if (c.name == "w:compat") {
            // An empty compat holds nothing to preserve, so it does not count.
            if (!c.nested) continue;
            for (const SettingsChild& n : c.nested->children)
                if (!n.is_compat_mode && n.name != kDoNotWrap && n.name != kBalance) return true;
            continue;
        }
        if (c.name == "w:zoom" || one_of(c.name, kReplaced) || one_of(c.name, kKeptFirst)) continue;
        // Only enforced protection is held by the model. A protection that is not enforced falls
        // through and counts as unmodelled content.
        if (c.enforced_protection) continue;
        return true;
    }
    return false;
}

// Returns the merged part, or nullopt if either text is not valid UTF-8 or cannot be indexed, or
// if any step fails. An empty-element root in either text is among the failures.
std::optional<std::string> merge_settings(std::string_view kept, std::string_view generated) {
    if (!drel::base::is_valid_utf8(kept) || !drel::base::is_valid_utf8(generated)) return std::nullopt;
    auto k = read_settings_index(kept);
    auto g = read_settings_index(generated);
    if (!k || !g) return std::nullopt;
    auto root = root_declarations(kept);
    if (!root) return std::nullopt;
    // Marks the generated children that a kept child has already dealt with. take() hands each one
    // out at most once, and the insertion loop at the end skips the marked ones.
    std::vector<bool> taken(g->children.size(), false);
    auto take = [&](std::string_view name) -> const SettingsChild* {
        for (size_t i = 0; i < g->children.size(); ++i)
            if (!taken[i] && g->children[i].name == name) {
                taken[i] = true;
                return &g->children[i];
            }
        return nullptr;
    };
    std::vector<Entry> entries;
    bool protection_seen = false;
    for (const SettingsChild& c : k->children) {
        auto text = slice(kept, c.start, c.end);
        if (!text) return std::nullopt;
        if (c.name == kProtection) {
            // Only the first protection counts; the element may occur once.
            if (std::exchange(protection_seen, true)) continue;
            if (const SettingsChild* gc = take(c.name)) {
                auto gtext = slice(generated, gc->start, gc->end);
                if (!gtext) return std::nullopt;
                auto declared = declare_missing_prefixes(*gtext, *root);
                if (!declared) return std::nullopt;
                entries.push_back({c.name, std::move(*declared)});
            } else if (!c.enforced_protection && !c.has_rel_id) {
                entries.push_back({c.name, std::string(*text)});
            }
        } else if (one_of(c.name, kReplaced)) {
            const SettingsChild* gc = take(c.name);
            // No generated counterpart means that the model has this setting off or unset, so the
            // kept element is dropped.
            if (!gc) continue;
            auto gtext = slice(generated, gc->start, gc->end);
            if (!gtext) return std::nullopt;
            auto declared = declare_missing_prefixes(*gtext, *root);
            if (!declared) return std::nullopt;
            entries.push_back({c.name, std::move(*declared)});
        } else if (one_of(c.name, kKeptFirst)) {
            // The result is ignored on purpose: the call only marks the generated element as used,
            // so that it is not inserted beside the kept one.
            take(c.name);
            entries.push_back({c.name, std::string(*text)});
        } else if (c.name == "w:compat") {
            const SettingsChild* gc = take(c.name);
            if (!gc) {
                entries.push_back({c.name, std::string(*text)});
                continue;
            }
            auto gtext = slice(generated, gc->start, gc->end);
            if (!gtext) return std::nullopt;
            auto merged = merge_compat(*text, c, *gtext, *gc, *root);
            if (!merged) return std::nullopt;
            entries.push_back({c.name, std::move(*merged)});
        } else if (!c.has_rel_id) {
            entries.push_back({c.name, std::string(*text)});
        }
    }
    for (size_t i = 0; i < g->children.size(); ++i) {
        const SettingsChild& gc = g->children[i];
        if (taken[i] || !inserted_when_missing(gc.name)) continue;
        const size_t position = settings_order_position(gc.name);
        // The new child goes before the first entry with a higher position, or at the end if there
        // is none. With w:zoom (2) and w:proofState (22) kept, a generated w:mirrorMargins (14)
        // lands between them. Entries of equal position stay ahead of it.
        auto at = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return settings_order_position(e.name) > position; });
        auto gtext = slice(generated, gc.start, gc.end);
        if (!gtext) return std::nullopt;
        auto declared = declare_missing_prefixes(*gtext, *root);
        if (!declared) return std::nullopt;
        // The iterator is still valid because nothing has changed entries since the search; the
        // insertion invalidates it, so each round searches again.
        entries.insert(at, Entry{gc.name, std::move(*declared)});
    }
    std::string out;
    out.reserve(kept.size() + 256);
    // Everything up to the end of the root start tag, including any XML declaration, and
    // everything from its end tag onwards is copied from the kept part. Blanks and comments
    // between the children are not.
    out += kept.substr(0, k->content_start);
    for (const Entry& e : entries) out += e.text;
    out += kept.substr(k->content_end);
    return out;
}

}  // namespace tressel::docx
