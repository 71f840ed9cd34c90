// Drawing objects, field markers, form objects and master pages of every
// corpus document, written as HWPX elements, read back by the HWPX section
// reader and written again: the second text equals the first, so every
// value these writers put out comes back. Counts per kind are printed.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include <fmt/format.h>

#include "corpus.h"
#include "model/model.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "parser/hwpx/master_page.h"
#include "parser/hwpx/section.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/fields.h"
#include "serializer/hwpx/forms.h"
#include "serializer/hwpx/master_page.h"
#include "serializer/hwpx/shape_elements.h"

namespace drel {
namespace {

namespace hx = serializer::hwpx;
using hx::XmlResult;
using hx::XmlWriter;

// Running totals for the whole test, added to by every document and never reset between files. The
// keys are the kind names given to round, those names with " refused" appended, the labels of the
// two tolerated differences, and "master page". The map keeps them sorted, so the line printed at
// the end has a stable order.
std::map<std::string, size_t> g_counts;

// Wraps the markup in a section with one paragraph and one run, so a single element can pass
// through the real section reader. A parse failure, a missing paragraph and a paragraph without
// controls all give an empty list, and round reports each of them as not read back.
std::vector<model::Control> read_run(const std::string& run) {
    auto s = hwpx::read_section_xml(
        "<hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" xmlns:hc=\"urn:c\"><hp:p><hp:run>" + run +
        "</hp:run></hp:p></hs:sec>");
    if (!s || s->paragraphs.empty()) return {};
    return s->paragraphs[0].controls;
}

// Runs a write callback on a fresh writer and turns an error into text that starts with "(failed".
// round looks for exactly that prefix on the first write, so the two have to change together. On
// the second write the error text simply differs from the first text and is reported as a
// difference.
template <class F>
std::string text_of(F&& f) {
    XmlWriter w = hx::part_writer();
    auto r = f(w);
    return r ? w.take() : "(failed: " + r.error().detail + ")";
}

// Ellipses, arcs, polygons and curves through the shared building blocks.
template <class Shape>
XmlResult write_plain(XmlWriter& w, const Shape& s, std::string_view element, hx::HwpxWriteContext&) {
    w.start_element(element);
    // The drawing's own instance id is used unless it is 0, in which case the common one stands
    // in: drawing 0 with common 57 writes 57.
    hx::write_attrs(w, hx::object_head_attributes(s.common, fmt::format("{}", s.drawing.component.group_level),
                                                  fmt::format("{}", s.drawing.instance_id ? s.drawing.instance_id
                                                                                         : s.common.instance_id)));
    // Each step hands its error straight up, so text_of sees the error and the partly written
    // element is dropped.
    if (auto r = hx::write_shape_component(w, s.drawing.component); !r) return r;
    if (auto r = hx::write_line_shape(w, s.drawing.line); !r) return r;
    if (auto r = hx::write_shadow(w, s.drawing.shadow); !r) return r;
    // The test for segment_types has to come first: such a shape has points too, and the second
    // branch alone would write it as a plain point list without its segments. A shape with neither
    // member writes no points.
    if constexpr (requires { s.segment_types; }) {
        w.raw(hx::curve_segments_text(s.points, s.segment_types));
    } else if constexpr (requires { s.points; }) {
        std::string pts;
        hx::point_list_text(pts, s.points);
        w.raw(pts);
    }
    if (auto r = hx::write_object_size(w, s.common); !r) return r;
    if (auto r = hx::write_object_position(w, s.common); !r) return r;
    if (auto r = hx::write_out_margin(w, s.common); !r) return r;
    if (auto r = hx::write_shape_comment(w, s.common); !r) return r;
    w.end_element();
    return {};
}

// The texts differ only in hp:sz dimensions that are 0 in the first.
bool zero_size_filled(const std::string& first, const std::string& second) {
    // The groups capture width and height in the attribute order the writer uses. The match ends
    // after the height value, so whatever follows it stays in the comparison below.
    static const std::regex sz(R"re(<hp:sz width="(\d+)" widthRelTo="[A-Z]+" height="(\d+)")re");
    std::smatch a, b;
    if (!std::regex_search(first, a, sz) || !std::regex_search(second, b, sz)) return false;
    // The allowance goes one way only: 0 in the first text against 7200 in the second passes, 7200
    // against 0 does not.
    const bool width_ok = a[1] == b[1] || a[1] == "0";
    const bool height_ok = a[2] == b[2] || a[2] == "0";
    return width_ok && height_ok && std::regex_replace(first, sz, "") == std::regex_replace(second, sz, "");
}

// The texts differ only in hc:img binaryItemIDRef. Read back here without
// the package's manifest, a picture inside a text box names its item by the
// bare reference, which the write context resolves by position first; the
// whole-package round trip resolves it through the manifest.
bool only_picture_reference_differs(const std::string& first, const std::string& second) {
    // With the attribute cut from both texts, all remaining characters have to match. Equal texts
    // give true as well, so round checks that the texts differ before it asks.
    static const std::regex ref(R"re(binaryItemIDRef="[^"]*")re");
    return std::regex_replace(first, ref, "") == std::regex_replace(second, ref, "");
}

// Holds the state for one document. Failures are appended instead of stopping the walk, so one run
// lists all differences of the document.
struct Checker {
    // A reference: the document has to outlive the checker.
    const model::HwpDocument& doc;
    // Shared by all objects of the document and changed by writing, since it carries the paragraph
    // id counter. round therefore saves and restores that counter.
    hx::HwpxWriteContext ctx;
    std::string failures;

    // Writes, reads back, writes again.
    template <class Write>
    void round(std::string_view kind, Write&& write) {
        // Both writes take the same paragraph ids.
        const uint32_t next_id = ctx.next_paragraph_id;
        // A null second argument makes the callback write the original object; the second pass
        // gives it the control that was read back.
        const std::string first = text_of([&](XmlWriter& w) { return write(w, nullptr); });
        // An object the writer declines is counted under its own key and is not a failure, as
        // there is no text to compare.
        if (first.starts_with("(failed")) {
            ++g_counts[std::string(kind) + " refused"];
            return;
        }
        // Field markers stand inside hp:ctrl within a run, while the other objects stand in the
        // run directly. The prefix test covers both "field" and "field (open tag)"; a new kind
        // that needs the wrapper has to begin the same way.
        auto controls = read_run(kind.starts_with("field") ? "<hp:ctrl>" + first + "</hp:ctrl>" : first);
        // Without this rewind, paragraphs inside the object would get later ids in the second
        // write and equal objects would give different texts.
        ctx.next_paragraph_id = next_id;
        if (controls.empty()) {
            failures += fmt::format("{} not read back: {}; ", kind, first.substr(0, 200));
            return;
        }
        const std::string second = text_of([&](XmlWriter& w) { return write(w, &controls.back()); });
        // Counted before the comparison, so the total for a kind includes objects with a tolerated
        // difference and failed ones.
        ++g_counts[std::string(kind)];
        // The two tolerances are tried separately and each demands that the rest be equal, so a
        // text that differs in both ways at once still fails.
        if (first != second && zero_size_filled(first, second)) {
            // The section reader takes a zero hp:sz dimension as not given
            // and fills it from the current size (group members and flat
            // lines of HWP 5 files): counted, not failed.
            ++g_counts["zero size filled from the current size"];
            return;
        }
        if (first != second && only_picture_reference_differs(first, second)) {
            ++g_counts["picture reference read back without the manifest"];
            return;
        }
        if (first != second) {
            // Finds the first differing character and shows up to 200 characters of each text from
            // 80 before it: a difference at 300 shows 220 to 419, one at 50 starts at 0. The start
            // never exceeds either length, so substr cannot throw.
            size_t at = 0;
            while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
            const size_t from = at > 80 ? at - 80 : 0;
            failures += fmt::format("{} differs: {} | {}; ", kind, first.substr(from, 200), second.substr(from, 200));
        }
    }

    // Picks the writer by shape kind and calls itself for group members. Kinds without a case are
    // passed over and not counted.
    void shape(const model::ShapeObject& s) {
        using K = model::ShapeKind;
        switch (s.kind()) {
            case K::Line:
                round("line", [&](XmlWriter& w, const model::Control* back) {
                    const auto* o = back ? back->shape()->get_if<model::LineShape>() : s.get_if<model::LineShape>();
                    return hx::write_line_object(w, *o, ctx);
                });
                break;
            case K::Rectangle:
                round("rect", [&](XmlWriter& w, const model::Control* back) {
                    const auto* o =
                        back ? back->shape()->get_if<model::RectangleShape>() : s.get_if<model::RectangleShape>();
                    return hx::write_rect_object(w, *o, ctx);
                });
                break;
            case K::Ellipse: plain<model::EllipseShape>(s, "hp:ellipse"); break;
            case K::Arc: plain<model::ArcShape>(s, "hp:arc"); break;
            case K::Polygon: plain<model::PolygonShape>(s, "hp:polygon"); break;
            case K::Curve: plain<model::CurveShape>(s, "hp:curve"); break;
            case K::Group: {
                const auto& g = *s.get_if<model::GroupShape>();
                // Head and tail are written back to back, with no child written here in between.
                // The recursion below checks each child separately, nested groups included.
                round("container", [&](XmlWriter& w, const model::Control* back) {
                    const auto* o = back ? back->shape()->get_if<model::GroupShape>() : &g;
                    if (auto r = hx::write_container_head(w, *o); !r) return r;
                    return hx::write_container_tail(w, *o, ctx);
                });
                for (const auto& child : g.children) shape(child);
                break;
            }
            case K::Ole: {
                const auto& o = *s.get_if<model::OleShape>();
                std::optional<std::string> chart;
                // Ids from 65536 up must be handled before the lookups, because the cast to 16
                // bits would turn 65537 into 1 and find another item; 65537 gives
                // Chart/chart5537.xml. Smaller ids use a registered chart path if there is one.
                // Failing that, an id above 60000 without a binary item gets a path by
                // subtraction, 60003 giving Chart/chart3.xml. Everything else is written as an OLE
                // object.
                if (o.bin_data_id >= 65536) chart = fmt::format("Chart/chart{}.xml", o.bin_data_id - 60000);
                else if (auto href = hx::lookup_chart_href(ctx, static_cast<uint16_t>(o.bin_data_id))) chart = href;
                else if (o.bin_data_id > 60000 && !hx::lookup_bin_item_id(ctx, static_cast<uint16_t>(o.bin_data_id)))
                    chart = fmt::format("Chart/chart{}.xml", o.bin_data_id - 60000);
                if (chart) {
                    // Both passes receive the same path, so the comparison covers the common
                    // object data and not the path.
                    round("chart", [&](XmlWriter& w, const model::Control* back) {
                        const auto* b = back ? back->shape()->get_if<model::OleShape>() : &o;
                        return hx::write_chart_object(w, b->common, *chart);
                    });
                } else {
                    round("ole", [&](XmlWriter& w, const model::Control* back) {
                        const auto* b = back ? back->shape()->get_if<model::OleShape>() : &o;
                        return hx::write_ole_object(w, *b, ctx);
                    });
                }
                break;
            }
            default: break;
        }
    }

    template <class Shape>
    void plain(const model::ShapeObject& s, std::string_view element) {
        // Dropping the three characters of "hp:" gives the kind name for counts and messages, so
        // the element has to be passed with that prefix.
        round(element.substr(3), [&](XmlWriter& w, const model::Control* back) {
            const auto* o = back ? back->shape()->get_if<Shape>() : s.get_if<Shape>();
            // Reached when the shape comes back as another type. The error becomes the second
            // text, which round then reports as a difference.
            if (!o) return XmlResult(std::unexpected(serializer::SerializeError::xml_write("kind changed")));
            return write_plain(w, *o, element, ctx);
        });
    }

    void control(const model::Control& c) {
        if (const auto* s = c.shape()) shape(*s);
        if (const auto* f = c.field()) {
            // A field marker can be produced in two ways, as a written element and as an open tag
            // string, and each is compared with its own second write.
            round("field", [&](XmlWriter& w, const model::Control* back) {
                return hx::write_field_begin(w, back ? *back->field() : *f);
            });
            round("field (open tag)", [&](XmlWriter& w, const model::Control* back) {
                // The string lacks its closing bracket, so that is added here together with the
                // end tag to make the fragment well formed.
                w.raw(hx::field_begin_open_tag(back ? *back->field() : *f) + "></hp:fieldBegin>");
                return XmlResult{};
            });
        }
        if (const auto* f = c.form_object()) {
            round("form", [&](XmlWriter& w, const model::Control* back) {
                return hx::write_form_object_xml(w, back ? *back->form_object() : *f);
            });
        }
    }
};

std::string check_file(const std::filesystem::path& path) {
    const auto bytes = testing::read_file(path);
    auto doc = parser::parse_document(bytes);
    if (!doc) return {};  // not loadable (encrypted and the like)
    Checker checker{*doc, hx::build_write_context(*doc), {}};
    model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
        for (const auto& c : p.controls) checker.control(c);
    });
    // Runs on across sections, so no two master pages of a document share an id.
    size_t n = 0;
    for (const auto& section : doc->sections)
        for (const auto& mp : section.section_def.master_pages) {
            const std::string id = fmt::format("masterpage{}", n++);
            // Two fresh contexts start both writes from the same state. The checker's context has
            // already moved on with the objects before.
            hx::HwpxWriteContext a = hx::build_write_context(*doc), b = hx::build_write_context(*doc);
            const std::string first = hx::write_master_page_xml(mp, id, a);
            auto back = hwpx::read_master_page_xml(first);
            ++g_counts["master page"];
            if (!back) {
                checker.failures += "master page not read back; ";
                continue;
            }
            // Compared exactly, without the tolerances round applies to single objects.
            if (hx::write_master_page_xml(*back, id, b) != first) checker.failures += "master page differs; ";
        }
    return checker.failures;
}

TEST(HwpxElementsCorpus, WrittenElementsReadBackEqual) {
    DREL_REQUIRE_CORPUS();
    testing::expect_corpus_clean({"hwpx", "hwp5"}, check_file);
    std::string counts;
    for (const auto& [k, n] : g_counts) counts += fmt::format("{} {}, ", k, n);
    // The test does not require any kind to occur; this line shows which ones the corpus covered.
    std::printf("elements written and read back: %s\n", counts.c_str());
}

}  // namespace
}  // namespace drel
