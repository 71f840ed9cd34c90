// hp:ctrl children: headers, footers, notes, numbers, page settings,
// bookmarks, hidden comments, fields and column definitions; sub-lists.
#include "base/utf.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/section_readers.h"
#include "parser/hwpx/shape_words.h"

namespace drel::hwpx {
namespace {

using model::Control;
using model::ControlKind;

// Only the first code point counts. An empty string gives 0, which stands for no character.
char32_t first_char(const std::string& s) {
    if (s.empty()) return 0;
    size_t pos = 0;
    return base::decode_utf8(s, pos);
}

// A code point written in decimal; surrogates and values above U+10FFFF give 0.
char32_t code_point_attr(const XmlAttr& a) {
    uint32_t v = attr_u32(a);
    if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
    return static_cast<char32_t>(v);
}

// The index of a word in the table is the value stored in the model, so the order of the entries
// must not change.
uint8_t parse_page_num_pos(std::string_view s) {
    static constexpr std::string_view kWords[] = {"NONE",           "TOP_LEFT",    "TOP_CENTER",  "TOP_RIGHT",
                                                  "BOTTOM_LEFT",    "BOTTOM_CENTER", "BOTTOM_RIGHT", "OUTSIDE_TOP",
                                                  "OUTSIDE_BOTTOM", "INSIDE_TOP",  "INSIDE_BOTTOM"};
    for (size_t i = 0; i < std::size(kWords); ++i)
        if (s == kWords[i]) return static_cast<uint8_t>(i);
    // An unknown word counts as BOTTOM_CENTER, which is index 5.
    return 5;
}

// Used for both forms of autoNum. The format is not among these attributes; it comes from a child
// element that read_auto_num handles.
model::AutoNumber read_auto_num_attributes(const XmlEvent& ev) {
    model::AutoNumber an;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "num") {
            // Both numbers start out equal.
            an.stored_number = attr_u16(a);
            an.number = an.stored_number;
        } else if (a.name == "numType") {
            an.number_type = parse_number_type(attr_string(a));
        }
    });
    return an;
}

// Each attribute changes its own member, so whatever is absent keeps the value that an already
// holds.
void read_auto_num_format(const XmlEvent& ev, model::AutoNumber& an) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") an.format = parse_control_number_format(attr_string(a));
        else if (a.name == "userChar") an.user_symbol = first_char(attr_string(a));
        else if (a.name == "prefixChar") an.prefix_char = first_char(attr_string(a));
        else if (a.name == "suffixChar") an.suffix_char = first_char(attr_string(a));
        else if (a.name == "supscript") an.superscript = attr_bool(a);
    });
}

// The start tag has been consumed by the caller. Reads on to the matching end tag; if the input
// ends first, the number is returned with what was found so far.
std::expected<model::AutoNumber, model::HwpxError> read_auto_num(const XmlEvent& start, XmlReader& reader) {
    model::AutoNumber an = read_auto_num_attributes(start);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("autoNum: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        if (ev->kind == XmlEventKind::End && ev->local_name() == "autoNum") break;
        // Either form of the child is accepted because all its data is in attributes. Other
        // elements are passed over tag by tag.
        if (ev->is_start_or_empty() && ev->local_name() == "autoNumFormat") read_auto_num_format(*ev, an);
    }
    return an;
}

model::NewNumber read_new_num_attributes(const XmlEvent& ev) {
    model::NewNumber nn;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "num") nn.number = attr_u16(a);
        else if (a.name == "numType") nn.number_type = parse_number_type(attr_string(a));
    });
    return nn;
}

model::PageNumberPos read_page_num_attributes(const XmlEvent& ev) {
    model::PageNumberPos pn;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "pos") pn.position = parse_page_num_pos(attr_string(a));
        else if (a.name == "formatType") pn.format = parse_control_number_format(attr_string(a));
        else if (a.name == "sideChar") {
            // A sideChar that is present but empty means a plain '-', while a missing one leaves
            // the model's default.
            std::string s = attr_string(a);
            pn.dash_char = s.empty() ? U'-' : first_char(s);
        }
    });
    return pn;
}

// A flag whose attribute is missing keeps the model's default.
model::PageHide read_page_hiding_attributes(const XmlEvent& ev) {
    model::PageHide ph;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "hideHeader") ph.hide_header = attr_bool(a);
        else if (a.name == "hideFooter") ph.hide_footer = attr_bool(a);
        else if (a.name == "hideMasterPage") ph.hide_master_page = attr_bool(a);
        else if (a.name == "hideBorder") ph.hide_border = attr_bool(a);
        else if (a.name == "hideFill") ph.hide_fill = attr_bool(a);
        else if (a.name == "hidePageNum") ph.hide_page_number = attr_bool(a);
    });
    return ph;
}

model::Bookmark read_bookmark_attributes(const XmlEvent& ev) {
    model::Bookmark b;
    if (auto a = ev.attributes().find("name")) b.name = attr_string(*a);
    return b;
}

// The pair is beginIDRef, then fieldid. A missing attribute leaves 0 in its place.
std::pair<uint32_t, uint32_t> read_field_end_attributes(const XmlEvent& ev) {
    std::pair<uint32_t, uint32_t> r{0, 0};
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "beginIDRef") r.first = attr_u32(a);
        else if (a.name == "fieldid") r.second = attr_u32(a);
    });
    return r;
}

// Combines the element's own attribute with the layout values and paragraphs of its sub-list.
// owner is the element name, header or footer, whose end tag stops the reading.
std::expected<model::HeaderFooter, model::HwpxError> read_header_footer(const XmlEvent& ev, XmlReader& reader,
                                                                        std::string_view owner) {
    model::HeaderFooter hf;
    if (auto a = ev.attributes().find("applyPageType")) {
        std::string v = attr_string(*a);
        // Any word besides EVEN and ODD gives Both; without the attribute the model's default
        // stays.
        hf.apply = v == "EVEN" ? model::HeaderFooterApply::Even
                   : v == "ODD" ? model::HeaderFooterApply::Odd
                                : model::HeaderFooterApply::Both;
    }
    auto sl = read_sub_list(reader, owner);
    if (!sl) return std::unexpected(std::move(sl.error()));
    hf.paragraphs = std::move(sl->paragraphs);
    hf.text_width = sl->text_width;
    hf.vertical_align = sl->vertical_align;
    hf.text_height = sl->text_height;
    hf.text_ref = sl->has_text_ref;
    hf.num_ref = sl->has_num_ref;
    return hf;
}

std::expected<model::Note, model::HwpxError> read_note(const XmlEvent& ev, XmlReader& reader, std::string_view owner) {
    model::Note n;
    // Here prefixChar and suffixChar hold decimal code points, so "41" means ')'. In autoNumFormat
    // the attributes of the same names hold the character itself.
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "number") n.number = attr_u16(a);
        else if (a.name == "instId") n.instance_id = attr_u32(a);
        else if (a.name == "prefixChar") n.prefix_char = code_point_attr(a);
        else if (a.name == "suffixChar") n.suffix_char = code_point_attr(a);
    });
    // A note takes just the paragraphs; the width, height and alignment of the sub-list are
    // dropped.
    auto sl = read_sub_list(reader, owner);
    if (!sl) return std::unexpected(std::move(sl.error()));
    n.paragraphs = std::move(sl->paragraphs);
    return n;
}

}  // namespace

// Words not listed, PAGE among them, give Page.
model::NumberType parse_number_type(std::string_view s) {
    if (s == "FOOTNOTE") return model::NumberType::Footnote;
    if (s == "ENDNOTE") return model::NumberType::Endnote;
    if (s == "PICTURE" || s == "FIGURE") return model::NumberType::Picture;
    if (s == "TABLE") return model::NumberType::Table;
    if (s == "EQUATION") return model::NumberType::Equation;
    if (s == "TOTAL_PAGE") return model::NumberType::TotalPage;
    return model::NumberType::Page;
}

// Collects paragraphs until the end tag named owner. The caller has already consumed the start tag
// of that element. When owner is itself "subList", as for memo fields, the attributes of that tag
// are therefore not seen here and the layout values keep their defaults.
std::expected<SubList, model::HwpxError> read_sub_list(XmlReader& reader, std::string_view owner) {
    SubList sl;
    // Puts the enclosing element into XML errors, for example "footNote: " before the reader's
    // message.
    const std::string prefix = std::string(owner) + ": ";
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error(prefix, ev.error()));
        // Input that ends early is not an error; the paragraphs read so far are returned.
        if (ev->kind == XmlEventKind::Eof) return sl;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == owner) return sl;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (l == "subList") {
            // A vertAlign word that is not in the table gives code 0.
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "textWidth") sl.text_width = attr_u32(a);
                else if (a.name == "textHeight") sl.text_height = attr_u32(a);
                else if (a.name == "hasTextRef") sl.has_text_ref = attr_u8(a);
                else if (a.name == "hasNumRef") sl.has_num_ref = attr_u8(a);
                else if (a.name == "vertAlign")
                    sl.vertical_align = static_cast<model::VertAlign>(
                        hwpx::words::code_of(hwpx::words::kListVertAlign, attr_string(a)).value_or(0));
            });
        } else if (l == "p" && ev->kind == XmlEventKind::Start) {
            // A self-closed p adds no paragraph. A failure inside a paragraph is passed on as it
            // is, without the owner prefix.
            auto p = read_paragraph_xml(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            sl.paragraphs.push_back(std::move(p->first));
        }
    }
}

// Reads the children of one ctrl element, whose start tag the caller has consumed. Controls are
// appended in document order, and each one also puts a marker into st, so the two sequences must
// grow together. An error leaves the controls added before it in the list.
std::expected<void, model::HwpxError> read_ctrl(XmlReader& reader, std::vector<Control>& controls,
                                                ParagraphPieces& st) {
    // Call this after a start tag only: a self-closed element has no end tag, and the skip would
    // run on into what follows.
    auto skip = [&]() { return skip_element(reader); };
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("ctrl: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return {};
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "ctrl") return {};
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        // Tells the full form from the self-closed one. A reader that expects children must not be
        // called for the latter, since it would consume the elements after it.
        const bool start = ev->kind == XmlEventKind::Start;
        // Keeps a control and its marker together; a zero marker would add the control alone.
        auto add = [&](Control c, char marker) {
            controls.push_back(std::move(c));
            if (marker) st.marker(marker);
        };
        if (l == "colPr") {
            // A self-closed colPr still defines columns, through its attributes alone.
            if (start) {
                auto c = read_col_pr(*ev, reader);
                if (!c) return std::unexpected(std::move(c.error()));
                add(Control::make<ControlKind::ColumnDef>(std::move(*c)), kMarkerControl);
            } else {
                add(Control::make<ControlKind::ColumnDef>(read_col_pr_attributes(*ev)), kMarkerControl);
            }
        } else if (l == "header" || l == "footer") {
            // Without content there is no header or footer to keep, so neither a control nor a
            // marker is added.
            if (!start) continue;
            auto hf = read_header_footer(*ev, reader, l);
            if (!hf) return std::unexpected(std::move(hf.error()));
            add(l == "header" ? Control::make<ControlKind::Header>(std::move(*hf))
                              : Control::make<ControlKind::Footer>(std::move(*hf)),
                kMarkerControl);
        } else if (l == "footNote" || l == "endNote") {
            // As for headers, an empty note leaves no trace.
            if (!start) continue;
            auto n = read_note(*ev, reader, l);
            if (!n) return std::unexpected(std::move(n.error()));
            add(l == "footNote" ? Control::make<ControlKind::Footnote>(std::move(*n))
                                : Control::make<ControlKind::Endnote>(std::move(*n)),
                kMarkerControl);
        } else if (l == "autoNum") {
            // The self-closed form has no autoNumFormat, so its format members keep their
            // defaults.
            if (start) {
                auto an = read_auto_num(*ev, reader);
                if (!an) return std::unexpected(std::move(an.error()));
                add(Control::make<ControlKind::AutoNumber>(*an), kMarkerAutoNumber);
            } else {
                add(Control::make<ControlKind::AutoNumber>(read_auto_num_attributes(*ev)), kMarkerAutoNumber);
            }
        } else if (l == "newNum") {
            // The data is all in the attributes. Children are skipped as a whole, as otherwise a
            // nested element with a known name would be taken for another control of this ctrl.
            // The same holds for the next three kinds.
            add(Control::make<ControlKind::NewNumber>(read_new_num_attributes(*ev)), kMarkerControl);
            if (start)
                if (auto s = skip(); !s) return s;
        } else if (l == "pageNum") {
            add(Control::make<ControlKind::PageNumberPos>(read_page_num_attributes(*ev)), kMarkerControl);
            if (start)
                if (auto s = skip(); !s) return s;
        } else if (l == "pageHiding") {
            add(Control::make<ControlKind::PageHide>(read_page_hiding_attributes(*ev)), kMarkerControl);
            if (start)
                if (auto s = skip(); !s) return s;
        } else if (l == "bookmark") {
            add(Control::make<ControlKind::Bookmark>(read_bookmark_attributes(*ev)), kMarkerControl);
            if (start)
                if (auto s = skip(); !s) return s;
        } else if (l == "hiddenComment") {
            // An empty hidden comment is dropped. From a full one just the paragraphs are kept.
            if (!start) continue;
            auto sl = read_sub_list(reader, "hiddenComment");
            if (!sl) return std::unexpected(std::move(sl.error()));
            add(Control::make<ControlKind::HiddenComment>(model::HiddenComment{std::move(sl->paragraphs)}),
                kMarkerControl);
        } else if (l == "fieldBegin") {
            // The field's parameters and memo text are consumed before the control and its marker
            // are added, so an error inside them adds neither.
            if (start) {
                auto f = read_field_begin(*ev, reader);
                if (!f) return std::unexpected(std::move(f.error()));
                add(Control::make<ControlKind::Field>(std::move(*f)), kMarkerFieldBegin);
            } else {
                add(Control::make<ControlKind::Field>(read_field_begin_attributes(*ev)), kMarkerFieldBegin);
            }
        } else if (l == "fieldEnd") {
            // A field end adds no control. It leaves one reference and one marker in st, and both
            // must be added for each fieldEnd.
            st.field_end_refs.push_back(read_field_end_attributes(*ev));
            if (start)
                if (auto s = skip(); !s) return s;
            st.marker(kMarkerFieldEnd);
        } else if (start) {
            // Unknown elements are skipped with all they contain. A self-closed one needs nothing,
            // as the reader is already past it.
            if (auto s = skip(); !s) return s;
        }
    }
}

}  // namespace drel::hwpx
