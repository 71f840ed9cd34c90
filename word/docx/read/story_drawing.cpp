// The drawing reader of the stories: DrawingML frames (`w:drawing`) and VML
// (`w:pict`, `w:object`). Pictures become images with their bytes in the
// media store, text boxes become shapes with a story of their own (linked
// boxes chained through `next_link`); everything else is kept as markup and
// reported.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "docx/drawing/pos_align.h"
#include "docx/read/drawing_reader.h"
#include "docx/read/story_reader.h"
#include "docx/record_ops.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

constexpr float kEmuPerPoint = 12700.0f;
constexpr float kMaxExtentPt = 1'000'000.0f;

template <class E>
std::optional<E> enum_from_name(std::string_view name) {
    for (size_t i = 0; i < doc::enum_count<E>(); ++i)
        if (doc::EnumNames<E>::v[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

float emu_attr(const XmlElement* e, std::string_view name) {
    if (!e) return 0;
    const auto v = xml_attr(*e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n) return 0;
    return std::clamp(static_cast<float>(*n) / kEmuPerPoint, -kMaxExtentPt, kMaxExtentPt);
}

float emu_text(std::string_view text) {
    const auto n = parse_xml_int(text);
    return n ? std::clamp(static_cast<float>(*n) / kEmuPerPoint, -kMaxExtentPt, kMaxExtentPt) : 0.0f;
}

std::optional<uint32_t> u32_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n || *n < 0 || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

bool attr_on(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    return v && (*v == "1" || *v == "true" || *v == "on");
}

// The placement of a `wp:inline` or `wp:anchor`.
doc::Float read_float(const XmlElement& frame) {
    doc::Float f;
    if (const XmlElement* pr = xml_find_child(frame, "wp:docPr")) {
        f.alt.text = std::string(first_chars(xml_attr(*pr, "descr").value_or(""), kMaxObjectTextChars));
        f.alt.title = std::string(first_chars(xml_attr(*pr, "title").value_or(""), kMaxObjectTextChars));
        f.hidden = attr_on(*pr, "hidden");
    }
    if (frame.name == "wp:inline") return f;
    f.wrap = doc::WrapKind::InFrontOfText;
    for (const XmlNode& n : frame.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name.view();
        if (name == "wp:wrapNone") {
            f.wrap = attr_on(frame, "behindDoc") ? doc::WrapKind::BehindText : doc::WrapKind::InFrontOfText;
        } else if (name == "wp:wrapSquare" || name == "wp:wrapTight" || name == "wp:wrapThrough") {
            f.wrap = name == "wp:wrapSquare"  ? doc::WrapKind::Square
                     : name == "wp:wrapTight" ? doc::WrapKind::Tight
                                              : doc::WrapKind::Through;
            f.wrap_text = enum_from_name<doc::WrapTextSide>(xml_attr(*c, "wrapText").value_or(""))
                              .value_or(doc::WrapTextSide::BothSides);
        } else if (name == "wp:wrapTopAndBottom") {
            f.wrap = doc::WrapKind::TopAndBottom;
        } else if (name == "wp:positionH" || name == "wp:positionV") {
            const bool h = name == "wp:positionH";
            const auto rel = enum_from_name<doc::RelativeFrom>(xml_attr(*c, "relativeFrom").value_or(""));
            if (rel) (h ? f.h_rel : f.v_rel) = *rel;
            if (const XmlElement* off = xml_find_child(*c, "wp:posOffset"))
                (h ? f.x : f.y) = emu_text(xml_direct_text(*off));
            if (const XmlElement* align = xml_find_child(*c, "wp:align"))
                (h ? f.h_align : f.v_align) = parse_pos_align(xml_direct_text(*align));
        }
    }
    f.anchor_locked = attr_on(frame, "locked");
    if (auto v = xml_attr(frame, "allowOverlap")) f.disallow_overlap = *v == "0" || *v == "false";
    if (auto v = xml_attr(frame, "layoutInCell")) f.outside_cell = *v == "0" || *v == "false";
    f.dist = std::max(0.0f, emu_attr(&frame, "distL"));
    f.dist_top = std::max(0.0f, emu_attr(&frame, "distT"));
    f.dist_bottom = std::max(0.0f, emu_attr(&frame, "distB"));
    if (auto v = xml_attr(frame, "relativeHeight"))
        if (auto n = parse_xml_int(*v); n && *n >= 0 && *n <= UINT32_MAX) f.z = static_cast<uint32_t>(*n);
    return f;
}

class DrawingReader {
public:
    DrawingReader(StoryReader& story, std::vector<doc::InlineObject>& out) : story_(story), out_(out) {}

    void drawing(const XmlElement& e, size_t depth);
    void vml(const XmlElement& e, size_t depth);

private:
    StoryReader& story_;
    std::vector<doc::InlineObject>& out_;

    void frame(const XmlElement& frame, size_t depth);
    bool picture(const XmlElement& pic, const doc::Float& placement, float w, float h);
    bool text_box(const XmlElement& shape, const doc::Float& placement, float w, float h, size_t depth);
    void keep(const XmlElement& e, std::string_view why);
    std::optional<std::string> media_of(std::string_view rel_id);
};

// Keeps the parts the kept markup refers to (charts, diagrams, embedded
// objects, their pictures) through any relationship attribute below it.
void keep_referenced_parts(StoryReader& story, const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    for (const XmlAttribute& a : e.attributes) {
        if (!a.name.starts_with("r:")) continue;
        const Relationship* rel = find_relationship(story.scope().rels, a.value);
        if (rel && !rel->external) keep_part(story.state(), story.doc(), rel->target);
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) keep_referenced_parts(story, *c, depth + 1);
}

void DrawingReader::keep(const XmlElement& e, std::string_view why) {
    keep_referenced_parts(story_, e, 0);
    doc::obj::Opaque o;
    o.format = std::string(e.name.view());
    write_xml_element(e, o.xml);
    out_.push_back({std::move(o)});
    story_.unread(why);
}

std::optional<std::string> DrawingReader::media_of(std::string_view rel_id) {
    const Relationship* rel = find_relationship(story_.scope().rels, rel_id);
    if (!rel || rel->external) return std::nullopt;
    PartBytes bytes = find_part(story_.state().parts, rel->target);
    if (!bytes) return std::nullopt;
    story_.doc().media.emplace(rel->target, bytes);
    return rel->target;
}

void DrawingReader::drawing(const XmlElement& e, size_t depth) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && (c->name == "wp:inline" || c->name == "wp:anchor"))
            frame(*c, depth + 1);
}

void DrawingReader::frame(const XmlElement& fr, size_t depth) {
    const doc::Float placement = read_float(fr);
    const XmlElement* extent = xml_find_child(fr, "wp:extent");
    const float w = std::max(0.0f, emu_attr(extent, "cx"));
    const float h = std::max(0.0f, emu_attr(extent, "cy"));
    const XmlElement* graphic = xml_find_child(fr, "a:graphic");
    const XmlElement* data = graphic ? xml_find_child(*graphic, "a:graphicData") : nullptr;
    if (!data) return keep(fr, "drawing without graphic");
    if (const XmlElement* pic = xml_find_child(*data, "pic:pic")) {
        if (picture(*pic, placement, w, h)) return;
        return keep(fr, "picture without embedded image");
    }
    if (const XmlElement* wsp = xml_find_child(*data, "wps:wsp")) {
        if (text_box(*wsp, placement, w, h, depth + 3)) return;
        return keep(fr, "drawing shape");
    }
    // Charts and diagrams keep the parts their markup names beside the markup.
    const std::string_view uri = xml_attr(*data, "uri").value_or("");
    keep(fr, uri.ends_with("/chart")     ? "chart"
             : uri.ends_with("/diagram") ? "diagram"
             : xml_find_child(*data, "wpg:wgp") ? "drawing group"
             : xml_find_child(*data, "wpc:wpc") ? "drawing canvas"
                                                : "drawing object");
}

bool DrawingReader::picture(const XmlElement& pic, const doc::Float& placement, float w, float h) {
    const XmlElement* fill = xml_find_child(pic, "pic:blipFill");
    const XmlElement* blip = fill ? xml_find_child(*fill, "a:blip") : nullptr;
    const auto embed = blip ? xml_attr(*blip, "r:embed") : std::nullopt;
    const auto media = embed ? media_of(*embed) : std::nullopt;
    if (!media) return false;
    doc::obj::Image img;
    img.media = *media;
    img.w = w;
    img.h = h;
    img.float_ = placement;
    img.alt = placement.alt.text;
    if (const XmlElement* src = xml_find_child(*fill, "a:srcRect")) {
        const char* sides[] = {"l", "t", "r", "b"};
        for (size_t i = 0; i < 4; ++i) {
            const auto v = xml_attr(*src, sides[i]);
            const auto n = v ? parse_xml_int(*v) : std::nullopt;
            img.crop[i] = n ? std::clamp(static_cast<float>(*n) / 100000.0f, 0.0f, 1.0f) : 0.0f;
        }
    }
    out_.push_back({std::move(img)});
    return true;
}

bool DrawingReader::text_box(const XmlElement& shape, const doc::Float& placement, float w, float h, size_t depth) {
    const XmlElement* txbx = xml_find_child(shape, "wps:txbx");
    const XmlElement* linked = xml_find_child(shape, "wps:linkedTxbx");
    const XmlElement* content = txbx ? xml_find_child(*txbx, "w:txbxContent") : nullptr;
    if (!content && !linked) return false;
    StoryReader::TextBoxLink link;
    if (content) {
        link.story = story_.read_text_box_story(*content, depth + 2);
        link.id = u32_attr(*txbx, "id");
        link.seq = 0;
    } else {
        link.story = doc::add_story_part(story_.doc(), doc::StoryKind::TextBox, {});
        link.id = u32_attr(*linked, "id");
        link.seq = u32_attr(*linked, "seq");
        if (link.seq == 0u) link.seq.reset();  // only the box holding the text has place 0
    }
    if (link.story == 0) return false;
    story_.text_boxes.push_back(link);
    doc::obj::Shape s;
    s.kind = doc::ShapeKind::TextBox;
    s.w = w;
    s.h = h;
    s.float_ = placement;
    s.story = link.story;
    out_.push_back({std::move(s)});
    story_.dropped("text box shape formatting");
    return true;
}

// The size of a VML shape from its style ("width:72pt;height:1in").
std::pair<float, float> vml_size(const XmlElement& shape) {
    float w = 0, h = 0;
    std::string_view style = xml_attr(shape, "style").value_or("");
    while (!style.empty()) {
        const size_t semi = style.find(';');
        std::string_view decl = style.substr(0, semi);
        style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = trim_unicode_space(decl.substr(0, colon));
        std::string_view value = trim_unicode_space(decl.substr(colon + 1));
        if (key != "width" && key != "height") continue;
        const auto pt = parse_length_pt(value, 1.0f);
        if (!pt || !std::isfinite(*pt)) continue;
        (key == "width" ? w : h) = std::clamp(*pt, 0.0f, kMaxExtentPt);
    }
    return {w, h};
}

void DrawingReader::vml(const XmlElement& e, size_t depth) {
    for (const XmlNode& n : e.children) {
        const XmlElement* shape = n.element();
        if (!shape || !shape->name.starts_with("v:")) continue;
        if (shape->name == "v:shapetype") continue;
        const auto [w, h] = vml_size(*shape);
        const XmlElement* textbox = xml_find_child(*shape, "v:textbox");
        const XmlElement* content = textbox ? xml_find_child(*textbox, "w:txbxContent") : nullptr;
        if (content && e.name == "w:pict") {
            StoryReader::TextBoxLink link;
            link.story = story_.read_text_box_story(*content, depth + 3);
            if (link.story == 0) return keep(e, "VML shape");
            story_.text_boxes.push_back(link);
            doc::obj::Shape s;
            s.kind = doc::ShapeKind::TextBox;
            s.w = w;
            s.h = h;
            s.story = link.story;
            out_.push_back({std::move(s)});
            story_.dropped("VML text box formatting");
            continue;
        }
        const XmlElement* data = xml_find_child(*shape, "v:imagedata");
        const auto rid = data ? xml_attr(*data, "r:id") : std::nullopt;
        const auto media = rid ? media_of(*rid) : std::nullopt;
        if (media && e.name == "w:pict") {
            doc::obj::Image img;
            img.media = *media;
            img.w = w;
            img.h = h;
            img.alt = std::string(first_chars(xml_attr(*shape, "alt").value_or(""), kMaxObjectTextChars));
            out_.push_back({std::move(img)});
            continue;
        }
        return keep(e, e.name == "w:object" ? "embedded object" : "VML shape");
    }
    if (out_.empty()) keep(e, e.name == "w:object" ? "embedded object" : "VML shape");
}

}  // namespace

std::vector<doc::InlineObject> read_drawing_objects(StoryReader& story, const XmlElement& e, size_t depth) {
    std::vector<doc::InlineObject> out;
    if (depth > kStoryMaxDepth) {
        story.too_deep();
        return out;
    }
    DrawingReader reader(story, out);
    if (e.name == "w:drawing")
        reader.drawing(e, depth);
    else
        reader.vml(e, depth);
    return out;
}

uint32_t StoryReader::read_text_box_story(const XmlElement& content, size_t depth) {
    const uint32_t story = doc::add_story_part(doc_, doc::StoryKind::TextBox, {});
    if (story == 0) return 0;
    // The box's content has fields and ranges of its own.
    PartScope scope;
    scope.part = scope_ ? scope_->part : std::string();
    scope.rels = scope_ ? scope_->rels : std::vector<Relationship>{};
    doc::BlockList blocks;
    with_scope(scope, [&] { read_blocks(content, depth, blocks); });
    if (!blocks.empty()) doc_.parts[story].blocks = std::move(blocks);
    return story;
}

void StoryReader::link_text_boxes() {
    // Linked boxes by chain id: the head (sequence 0) first, then by sequence.
    std::map<uint32_t, std::vector<const TextBoxLink*>> chains;
    for (const TextBoxLink& l : text_boxes)
        if (l.id && l.seq) chains[*l.id].push_back(&l);
    for (auto& [id, boxes] : chains) {
        std::stable_sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return *a->seq < *b->seq; });
        bool usable = boxes.size() >= 2 && *boxes.front()->seq == 0 && boxes.size() <= doc::kMaxTextBoxChain;
        for (size_t i = 1; usable && i < boxes.size(); ++i)
            if (*boxes[i]->seq == *boxes[i - 1]->seq) usable = false;  // a repeated link would loop
        if (!usable) {
            if (boxes.size() >= 2) state_.warn("text box chain " + std::to_string(id) + " refused");
            continue;
        }
        for (size_t i = 0; i + 1 < boxes.size(); ++i) doc_.parts[boxes[i]->story].next_link = boxes[i + 1]->story;
    }
}

}  // namespace tressel::docx
