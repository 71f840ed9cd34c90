/*
 * Reads kept XML with its namespaces resolved and runs two passes over it. One checks a part
 * against limits and forbidden content and gathers the relationship ids it uses. The other turns a
 * part into a list of strings that does not depend on prefixes or attribute order, and runs the
 * first as its gate. Both must ask for the namespaces of an event before they call next() again,
 * because the reader drops a closed element's scope at that point.
 */
#include "worker/word_to_hwp/native_xml.h"

#include <algorithm>
#include <set>

#include "base/utf.h"

namespace mirn::word_to_hwp {

namespace {

// References must come as events of their own: the canonical form below writes them as separate
// items, and is_white_space_reference works on such events.
xml::XmlReaderOptions kept_reader_options() {
    xml::XmlReaderOptions o;
    o.check_end_names = true;
    o.references_as_events = true;
    o.check_duplicate_attributes = true;
    o.check_reference_shape = true;
    return o;
}

// Compared with whole attribute values, namespace declarations included; a longer value that
// merely contains one of these does not match.
constexpr std::string_view kPrivateValues[] = {"urn:mirn:smart-session", "urn:mirn:ai-conversation"};

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::unexpected<std::string> code(std::string_view c) { return std::unexpected(std::string(c)); }

}  // namespace

KeptXmlReader::KeptXmlReader(std::string_view text) : reader_(text, kept_reader_options()) {}

std::expected<xml::XmlEvent, xml::XmlError> KeptXmlReader::next() {
    // The scope of an element that has ended is dropped one call late. Its own declarations thus
    // still resolve while the caller handles the End or Empty event.
    if (pop_pending_) {
        scope_.pop();
        pop_pending_ = false;
    }
    auto e = reader_.next();
    if (!e) return e;
    switch (e->kind) {
        case xml::XmlEventKind::Start:
        case xml::XmlEventKind::Empty: {
            auto pushed = scope_.push(*e);
            // An empty element opens a scope but gets no End event, so it leaves the depth alone
            // and has its scope dropped on the next call.
            if (e->kind == xml::XmlEventKind::Start) ++depth_;
            else pop_pending_ = true;
            if (!pushed) return std::unexpected(std::move(pushed.error()));
            break;
        }
        case xml::XmlEventKind::End:
            if (depth_ > 0) --depth_;
            pop_pending_ = true;
            break;
        default:
            break;
    }
    return e;
}

std::optional<std::string_view> KeptXmlReader::element_namespace(std::string_view qname) const {
    const std::string_view prefix = xml::xml_prefix(qname);
    // An element without a prefix and without a default namespace gets an empty name, not nullopt.
    // Nullopt is left to mean a prefix that was never declared.
    if (prefix.empty()) return scope_.resolve(prefix).value_or(std::string_view{});
    return scope_.resolve(prefix);
}

std::optional<std::string_view> KeptXmlReader::attribute_namespace(std::string_view qname) const {
    const std::string_view prefix = xml::xml_prefix(qname);
    // A default namespace does not apply to attributes, so one without a prefix has none, whatever
    // its element's namespace is.
    if (prefix.empty()) return std::string_view{};
    return scope_.resolve(prefix);
}

bool is_namespace_declaration(std::string_view qname) {
    // The length test keeps a bare "xmlns:" with no prefix after it from counting as a
    // declaration.
    return qname == "xmlns" || (qname.size() > 6 && qname.starts_with("xmlns:"));
}

bool is_relationships_namespace(std::string_view uri) {
    return uri == kRelationshipsNamespace || uri == kRelationshipsStrictNamespace;
}

bool is_white_space_reference(const xml::XmlEvent& e) {
    if (e.kind != xml::XmlEventKind::Ref) return false;
    const auto c = xml::xml_char_ref_value(e.name);
    return c && (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r');
}

bool has_only_text_chars(std::string_view text) {
    // Must come first: the byte tests below rely on valid UTF-8, where a byte under 0x20 is a
    // character of its own and 0xEF can only start a three-byte sequence. DEL and the C1
    // characters pass here, unlike in part names.
    if (!drel::base::is_valid_utf8(text)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF in valid UTF-8.
        if (b == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF))
            return false;
    }
    return true;
}

// Returns the distinct relationship ids in ascending byte order, not in document order. An XML
// text without any gives an empty list, which is a success.
std::expected<std::vector<std::string>, std::string> check_chart_xml(std::string_view text, bool chart_root_required) {
    if (text.size() > kNativeXmlByteLimit) return code("CHART_XML_LIMIT");
    if (!has_only_text_chars(text)) return code("INVALID_CHART_XML");

    KeptXmlReader reader(text);
    std::set<std::string, std::less<>> ids;
    bool root_seen = false;
    // Counting from 1 includes the final Eof event, so a text at the limit has one event fewer for
    // its content.
    for (size_t events = 1;; ++events) {
        if (events > kNativeXmlEventLimit) return code("CHART_XML_LIMIT");
        // Taken before next(), so it is the depth outside the coming element: 0 for a root's start
        // tag, 1 for the root's end tag. An End event at 0 has no open element.
        const size_t depth = reader.depth();
        auto e = reader.next();
        if (!e) return code("INVALID_CHART_XML");
        switch (e->kind) {
            case xml::XmlEventKind::DocType:
                return code("INVALID_CHART_XML");
            case xml::XmlEventKind::Text:
                if (depth == 0 && !blank(e->content)) return code("INVALID_CHART_XML");
                break;
            case xml::XmlEventKind::CData:
                if (depth == 0) return code("INVALID_CHART_XML");
                break;
            case xml::XmlEventKind::End:
                if (depth == 0) return code("INVALID_CHART_XML");
                break;
            case xml::XmlEventKind::Start:
            case xml::XmlEventKind::Empty: {
                const auto ns = reader.element_namespace(e->name);
                if (depth == 0) {
                    if (root_seen) return code("INVALID_CHART_XML_ROOT");
                    // A root with an undeclared prefix fails here when a chart is required, and
                    // otherwise at the namespace test below.
                    if (chart_root_required && (e->local_name() != "chartSpace" || ns != kChartNamespace))
                        return code("INVALID_CHART_XML_ROOT");
                    root_seen = true;
                }
                if (!ns) return code("INVALID_CHART_XML_NAMESPACE");
                // This needs the depth after the start tag was counted. Empty elements do not
                // deepen the nesting and are not tested.
                if (e->kind == xml::XmlEventKind::Start && reader.depth() > kNativeXmlDepthLimit)
                    return code("CHART_XML_DEPTH_LIMIT");
                for (const auto& a : e->attributes()) {
                    if (!a) return code("INVALID_CHART_XML");
                    auto value = a->value();
                    if (!value) return code("INVALID_CHART_XML");
                    // Stands before the skip of namespace declarations, so a private URI is caught
                    // even if it is declared and never used.
                    if (std::ranges::find(kPrivateValues, *value) != std::end(kPrivateValues))
                        return code("PRIVATE_CHART_METADATA");
                    if (is_namespace_declaration(a->name)) continue;
                    const auto ans = reader.attribute_namespace(a->name);
                    if (!ans) return code("INVALID_CHART_XML_NAMESPACE");
                    const std::string_view local = a->local_name();
                    if (is_relationships_namespace(*ans) && (local == "id" || local == "embed" || local == "link")) {
                        if (value->empty()) return code("INVALID_CHART_RELATIONSHIP_ID");
                        // A repeated id is passed over before the limit is tested, so the limit
                        // applies to distinct ids.
                        if (ids.contains(*value)) continue;
                        if (ids.size() >= kNativeXmlRelationshipIdLimit) return code("INVALID_CHART_RELATIONSHIP_ID");
                        ids.insert(std::move(*value));
                    }
                }
                break;
            }
            case xml::XmlEventKind::Eof:
                // Reached with depth above 0 when elements are still open at the end of the text.
                if (!root_seen || depth != 0) return code("INVALID_CHART_XML");
                return std::vector<std::string>(ids.begin(), ids.end());
            default:
                break;
        }
    }
}

// Flattens the XML to strings marked by their first character. An empty element named a, in
// namespace N and with val="1", gives "<N|a", "@|val=1", ">" and "/"; written with separate start
// and end tags it gives the same four.
std::expected<std::vector<std::string>, std::string> canonicalize_native_xml(std::string_view text) {
    if (auto checked = check_chart_xml(text, false); !checked) return std::unexpected(std::move(checked.error()));

    KeptXmlReader reader(text);
    std::vector<std::string> out;
    std::vector<std::pair<std::string, std::string>> attributes;
    auto invalid = [] { return code("INVALID_NATIVE_XML"); };
    for (;;) {
        auto e = reader.next();
        if (!e) return invalid();
        switch (e->kind) {
            case xml::XmlEventKind::Start:
            case xml::XmlEventKind::Empty: {
                // The check above has already refused undeclared prefixes, so the empty fallback
                // stands for elements without a namespace.
                const std::string_view ns = reader.element_namespace(e->name).value_or(std::string_view{});
                std::string tag("<");
                tag.append(ns).append("|").append(e->local_name());
                out.push_back(std::move(tag));
                attributes.clear();
                for (const auto& a : e->attributes()) {
                    if (!a) return invalid();
                    if (is_namespace_declaration(a->name)) continue;
                    const std::string_view ans = reader.attribute_namespace(a->name).value_or(std::string_view{});
                    // Relationship ids are left out along with the declarations, so parts that
                    // differ only in their ids give the same list.
                    if (ans.ends_with("/relationships")) continue;
                    if (a->local_name() == "relId" && ns == kDiagramDrawingNamespace) continue;
                    auto value = a->value();
                    if (!value) return invalid();
                    std::string key(ans);
                    key.append("|").append(a->local_name());
                    attributes.emplace_back(std::move(key), std::move(*value));
                }
                // Sorted by namespace and local name, so neither the written order nor the
                // prefixes show in the result.
                std::ranges::sort(attributes, {}, &std::pair<std::string, std::string>::first);
                for (auto& [key, value] : attributes) {
                    std::string s("@");
                    s.reserve(2 + key.size() + value.size());
                    s.append(key).append("=").append(value);
                    out.push_back(std::move(s));
                }
                out.emplace_back(">");
                // Stands in for the End event that an empty element does not have.
                if (e->kind == xml::XmlEventKind::Empty) out.emplace_back("/");
                break;
            }
            case xml::XmlEventKind::End:
                out.emplace_back("/");
                break;
            case xml::XmlEventKind::Text:
            // Text and CDATA share one mark, but neighbouring pieces are not joined: text followed
            // by CDATA stays two items.
            case xml::XmlEventKind::CData: {
                std::string s("T");
                s.append(e->content);
                out.push_back(std::move(s));
                break;
            }
            case xml::XmlEventKind::Ref: {
                std::string s("R");
                s.append(e->name);
                out.push_back(std::move(s));
                break;
            }
            case xml::XmlEventKind::Eof:
                return out;
            default:
                break;
        }
    }
}

}  // namespace mirn::word_to_hwp
