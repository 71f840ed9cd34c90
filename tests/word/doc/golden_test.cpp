// Record -> exact compact text, for the examples the forms are fixed by.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "word/doc/serialize.h"

using namespace tressel::doc;

namespace {

// JSON has no spelling for NaN or infinity. The records below put these values into number members
// and expect null in the text.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The text of a default Float, with its keys in alphabetical order. It is the expected text of one
// record and is also spliced into the drawing objects by with_float, so a new member that is
// written by default has to be added here once.
const char* const kDefaultFloat =
    R"({"dist":0.0,"distBottom":0.0,"distTop":0.0,"effect":[0.0,0.0,0.0,0.0],"hRel":"column",)"
    R"("vRel":"paragraph","wrap":"inline","x":0.0,"y":0.0})";

// Puts the default placement where the expected text says FLOAT. The search is case-sensitive, so
// the key "float" is not hit, and the 5 is the length of the marker. The first marker alone is
// replaced; without one, find gives npos and replace throws std::out_of_range.
std::string with_float(std::string s) {
    auto at = s.find("FLOAT");
    return s.replace(at, 5, kDefaultFloat);
}

// Takes any alternative of the inline object by value and moves it in, so the records can pass
// either a temporary or a local that was filled in first.
InlineObject io(auto v) { return InlineObject{std::move(v)}; }
MNode mrun(std::string text) { return MNode{MRun{std::move(text)}}; }

// Builds a paragraph whose single run covers the whole text. Empty text gets no run at all, which
// matches the empty runs list of a default paragraph.
Paragraph para(std::string text) {
    Paragraph p;
    // The length is in bytes and has to be read before the text is moved away on the next line.
    if (!text.empty()) p.runs.push_back(Run{text.size(), {}});
    p.text = std::move(text);
    return p;
}

// One example: a function that builds the record and the exact text it must give. The record is
// built when make is called in the test at the end, not while the table is filled, and name is
// there to tell which example failed.
struct Golden {
    const char* name;
    std::function<Json()> make;
    std::string text;
};

// Returns the examples in groups. Where a record has many members that don't matter, make picks a
// few out of the JSON and returns them as an array, so the expected text stays short and a change
// elsewhere in the record doesn't touch it.
std::vector<Golden> goldens() {
    std::vector<Golden> g;
    // ---- Block tree
    g.push_back({"empty paragraph", [] { return serialize_paragraph(Paragraph{}); },
                 R"({"kind":"para","runs":[],"text":""})"});
    // A run whose properties are all unset is written as its length alone, with no empty props
    // object.
    g.push_back({"one plain run", [] { return serialize_paragraph(para("ab")); },
                 R"({"kind":"para","runs":[{"len":2}],"text":"ab"})"});
    g.push_back({"run with one member", [] {
                     Run r{2, {}};
                     // The run's properties are changed through a callback, not by direct
                     // assignment. Of the character properties, just the one that was set reaches
                     // the text.
                     r.props.modify([](CharProps& c) { c.bold = true; });
                     return serialize_run(r);
                 },
                 R"({"len":2,"props":{"bold":true}})"});
    // Fills the optional members in one order and expects the keys in alphabetical order. The
    // values are dropped on purpose, since they would bury the order under long defaults.
    g.push_back({"paragraph key order", [] {
                     Paragraph p = para("x");
                     p.props.keep_next = true;
                     p.mark.italic = true;
                     // The text "x" has no placeholder for this object, and the object is still
                     // written: serialising doesn't match objects against the text.
                     p.objects.push_back(io(obj::FieldEnd{}));
                     // A default section is enough to bring the key in, because what counts is
                     // that the member is set.
                     p.section = SectionProps{};
                     p.source_run_boundaries = SourceRunBoundaries{};
                     Json j = serialize_paragraph(p);
                     std::string keys;
                     for (auto& [k, v] : j.items()) keys += k + ",";
                     return Json(keys);
                 },
                 R"("kind,mark,objects,props,runs,section,source_run_boundaries,text,")"});
    // The run length is 7 because é takes two bytes: a, tab, b, quote and c make the other five.
    // In the output the tab and the quote are escaped, while é stays as raw UTF-8.
    g.push_back({"escapes in text", [] { return serialize_paragraph(para("a\tb\"c\xc3\xa9")); },
                 "{\"kind\":\"para\",\"runs\":[{\"len\":7}],\"text\":\"a\\tb\\\"c\xc3\xa9\"}"});
    g.push_back({"source run boundaries", [] {
                     SourceRunBoundaries s;
                     // The digest is written as an array of 32 numbers, one per byte, and not as a
                     // hex string.
                     s.text_sha256 = sha256("ab");
                     s.offsets = {0, 1};
                     return serialize_source_run_boundaries(s);
                 },
                 R"({"offsets":[0,1],"text_sha256":[251,142,32,252,46,76,63,36,140,96,195,155,214,82,243,193,52,114,152,187,151,123,139,77,89,3,184,80,85,98,6,3]})"});
    // Shows which table parts are written without being set: props carry nulls and defaults in
    // full. Controls appear on the row because one is open there; the table and the cell have none
    // and leave the key out.
    g.push_back({"table with a row control", [] {
                     Table t;
                     t.grid = {1.5f, 3.0f};
                     Row r;
                     r.controls.open.push_back(ContentControl{});
                     Cell c;
                     c.blocks.push_back(make_block(Paragraph{}));
                     r.cells.push_back(c);
                     t.rows.push_back(r);
                     return serialize_block(Block{t});
                 },
                 R"({"grid":[1.5,3.0],"kind":"table","props":{"align":null,"borders":null,"caption":null,"cellMargins":null,"fixed":false,"indent":null,"look":{"bandedColumns":false,"bandedRows":false,"firstColumn":false,"headerRow":false,"lastColumn":false,"totalRow":false},"shading":null,"style":null,"width":null,"widthPct":null},"rows":[{"cells":[{"blocks":[{"kind":"para","runs":[],"text":""}],"props":{"borders":null,"margins":null,"noWrap":false,"shading":null,"span":1,"textDirection":"horizontal","vmerge":"none","width":null}}],"controls":{"close":0,"open":[{"block":false,"kind":{"type":"richText"},"lock":"unlocked","placeholder":"","placeholderText":"","showingPlaceholder":false,"tag":"","temporary":false,"title":""}]},"props":{"cantSplit":false,"header":false,"height":null,"heightRule":"auto"}}]})"});
    g.push_back({"grid change", [] {
                     Table t;
                     // The revision comes first in the initialiser but "old" first in the text. A
                     // NaN width becomes null and keeps its place, so the old grid still has two
                     // columns.
                     t.grid_change = PropChange<std::vector<float>>{4, {kNaN, 2.0f}};
                     // A close count without an open control is enough for the controls to be
                     // written; both keys then appear, with an empty open list.
                     t.controls.close = 1;
                     Json j = serialize_table(t);
                     return Json::array({j["grid_change"], j["controls"]});
                 },
                 R"([{"old":[null,2.0],"rev":4},{"close":1,"open":[]}])"});

    // ---- Inline objects
    g.push_back({"right positional tab", [] {
                     return serialize_inline_object(
                         io(obj::PositionalTab{PtabAlign::Right, PtabRelativeTo::Margin, TabLeader::Dot}));
                 },
                 R"({"align":"right","leader":"dot","relative_to":"margin","type":"positionalTab"})"});
    // An end marker has no members of its own, so the type tag is its whole text.
    g.push_back({"field end", [] { return serialize_inline_object(io(obj::FieldEnd{})); }, R"({"type":"fieldEnd"})"});
    g.push_back({"control end", [] { return serialize_inline_object(io(obj::ControlEnd{})); },
                 R"({"type":"controlEnd"})"});
    // Locked and result are written even at their defaults, while dirty, code and form are absent
    // until they are set.
    g.push_back({"plain field", [] { return serialize_inline_object(io(obj::Field{"PAGE", "1"})); },
                 R"({"instr":"PAGE","locked":false,"result":"1","type":"field"})"});
    // The counterpart of the plain field: the three flags and the form data are set, so their keys
    // appear. The empty result stays in the text.
    g.push_back({"dirty code field with form", [] {
                     return serialize_inline_object(io(obj::Field{"X", "", true, true, true, "<f/>"}));
                 },
                 R"({"code":true,"dirty":true,"form":"<f/>","instr":"X","locked":true,"result":"","type":"field"})"});
    // The second value is locked and the third dirty. Here they differ, so the text fixes their
    // order. A begin marker has no result member, unlike a whole field.
    g.push_back({"field start", [] { return serialize_inline_object(io(obj::FieldStart{"REF a", false, true})); },
                 R"({"dirty":true,"instr":"REF a","locked":false,"type":"fieldStart"})"});
    // Fill, stroke and story are written as null when unset, but effects and extra are left out
    // entirely. Whole numbers in float members come out with a decimal part, as 20.0.
    g.push_back({"shape with null fill, stroke and story", [] {
                     obj::Shape s;
                     s.kind = ShapeKind::TextBox;
                     s.w = 20;
                     s.h = 10;
                     return serialize_inline_object(io(s));
                 },
                 with_float(R"({"fill":null,"float":FLOAT,"h":10.0,"kind":"textBox","story":null,"stroke":null,"stroke_width":0.0,"type":"shape","w":20.0})")});
    // The same shape with these members set. An opaque fill and a stroke are both bare colour
    // arrays, and the story is written as its number, not as its content.
    g.push_back({"shape with effects and extra", [] {
                     obj::Shape s;
                     s.fill = ShapeFill{SolidFill{{1, 2, 3}, 0}};
                     s.stroke = Rgb{4, 5, 6};
                     s.story = 3;
                     s.effects.soft_edge = 2.5f;
                     s.extra.arrow_end = true;
                     Json j = serialize_inline_object(io(s));
                     return Json::array({j["fill"], j["stroke"], j["story"], j["effects"], j["extra"]});
                 },
                 R"([[1,2,3],[4,5,6],3,{"softEdge":2.5},{"arrowEnd":true}])"});
    // The picture is referred to by its media name; no image bytes enter the text. The crop has
    // its one non-zero value in third place, which pins the order of the four sides.
    g.push_back({"image", [] {
                     obj::Image i;
                     i.media = "media/a.png";
                     i.w = 1;
                     i.h = 2;
                     i.crop = {0, 0, 0.5f, 0};
                     return serialize_inline_object(io(i));
                 },
                 with_float(R"({"alt":"","crop":[0.0,0.0,0.5,0.0],"float":FLOAT,"h":2.0,"media":"media/a.png","type":"image","w":1.0})")});
    // The markup set on the next lines doesn't reach the text, and since nothing else in the math
    // is set, the math key is missing too. Two equations that differ in this markup alone
    // therefore give the same text.
    g.push_back({"equation with markup only", [] {
                     obj::Equation e;
                     e.linear = "x";
                     e.math.omml = "<m:oMath/>";
                     return serialize_inline_object(io(e));
                 },
                 R"({"display":false,"linear":"x","type":"equation"})"});
    // Alignment isn't set here and comes out as center, its default. The sizes have different
    // values so that size, raise and base_size can't be mistaken for one another, and the
    // characters are written as raw UTF-8.
    g.push_back({"plain ruby", [] {
                     obj::Ruby r;
                     r.base = "漢";
                     r.ruby = "かん";
                     r.size = 5;
                     r.raise = 9;
                     r.base_size = 10.5f;
                     return serialize_inline_object(io(r));
                 },
                 R"({"align":"center","base":"漢","base_size":10.5,"raise":9.0,"ruby":"かん","size":5.0,"type":"ruby"})"});
    // Children nest as whole objects under "obj", with their offsets beside them: the inner child
    // at 1, 2 and the inner group at 0, 0.5.
    g.push_back({"group in group", [] {
                     obj::Group inner;
                     inner.children.push_back(GroupChild{1, 2, io(obj::FieldEnd{})});
                     obj::Group outer;
                     outer.children.push_back(GroupChild{0, 0.5f, io(inner)});
                     // Setting the canvas style, even a default one, is what makes the key appear.
                     outer.canvas = CanvasStyle{};
                     Json j = serialize_inline_object(io(outer));
                     return Json::array({j["canvas"], j["children"][0]["obj"]["children"], j["children"][0]["y"]});
                 },
                 R"([{"fill":null,"stroke":null,"strokeWidth":0.0},[{"obj":{"type":"fieldEnd"},"x":1.0,"y":2.0}],0.5])"});
    // Empty strings are treated differently per kind: the note reference writes its empty custom
    // mark, but the permission start leaves out its empty second value and gives just the editor
    // and the id.
    g.push_back({"marks", [] {
                     return Json::array({
                         serialize_inline_object(io(obj::NoteRef{NoteKind::Endnote, 4, ""})),
                         serialize_inline_object(io(obj::BookmarkStart{"b"})),
                         serialize_inline_object(io(obj::BookmarkEnd{"b"})),
                         serialize_inline_object(io(obj::CommentStart{1})),
                         serialize_inline_object(io(obj::CommentEnd{1})),
                         serialize_inline_object(io(obj::PermStart{2, "", "ed"})),
                         serialize_inline_object(io(obj::PermEnd{2})),
                         serialize_inline_object(io(obj::Opaque{"docx", "<w:x/>", "t"})),
                     });
                 },
                 R"([{"custom":"","id":4,"kind":"endnote","type":"noteRef"},{"name":"b","type":"bookmarkStart"},{"name":"b","type":"bookmarkEnd"},{"id":1,"type":"commentStart"},{"id":1,"type":"commentEnd"},{"editor":"ed","id":2,"type":"permStart"},{"id":2,"type":"permEnd"},{"format":"docx","text":"t","type":"opaque","xml":"<w:x/>"}])"});

    // ---- Drawing placement
    g.push_back({"default inline placement", [] { return serialize_float(Float{}); }, kDefaultFloat});
    // Members outside the default text, each set to something. The empty lock set gives {} and the
    // false resize flag gives false, because being set is what decides and not the value.
    g.push_back({"placement members", [] {
                     Float f;
                     f.rot = 90;
                     f.alt.decorative = true;
                     f.frame_locks = DrawingLocks{};
                     f.picture_relative_resize = false;
                     f.wrap_text = WrapTextSide::Largest;
                     Json j = serialize_float(f);
                     return Json::array({j["rot"], j["alt"], j["frameLocks"], j["pictureRelativeResize"], j["wrapText"]});
                 },
                 R"([90.0,{"decorative":true},{},false,"largest"])"});
    // Minus zero compares equal to zero, so the rotation counts as unset. A test on the bits would
    // write the key and give two texts for the same placement.
    g.push_back({"negative zero rotation", [] {
                     Float f;
                     f.rot = -0.0f;
                     return Json(serialize_float(f).contains("rot"));
                 },
                 "false"});
    g.push_back({"NaN rotation", [] {
                     Float f;
                     // The value in the text is null, as for the other non-finite numbers.
                     f.rot = kNaN;
                     return serialize_float(f)["rot"];
                 },
                 "null"});

    // ---- Shape style
    g.push_back({"opaque red fill", [] { return serialize_shape_fill(SolidFill{{255, 0, 0}, 0}); }, "[255,0,0]"});
    // Minus zero must choose the short form too, so that equal fills give equal texts.
    g.push_back({"negative zero transparency", [] { return serialize_shape_fill(SolidFill{{255, 0, 0}, -0.0f}); },
                 "[255,0,0]"});
    // With transparency the fill needs the tagged form. A reader can tell the two apart by the
    // JSON type, array or object.
    g.push_back({"half transparent red", [] { return serialize_shape_fill(SolidFill{{255, 0, 0}, 50}); },
                 R"({"color":[255,0,0],"transparency":50.0,"type":"solid"})"});
    // NaN is not equal to zero, so the tagged form is chosen, and the number inside it becomes
    // null.
    g.push_back({"NaN transparency", [] { return serialize_shape_fill(SolidFill{{255, 0, 0}, kNaN}); },
                 R"({"color":[255,0,0],"transparency":null,"type":"solid"})"});
    // Stops are listed as position, colour, transparency. Unlike a solid fill, a stop writes its
    // transparency even when it is zero. Tile and flip are unset and leave no key.
    g.push_back({"linear gradient", [] {
                     GradientFill gf;
                     gf.stops = {GradStop{0, {0, 0, 0}, 0}, GradStop{100, {255, 255, 255}, 25}};
                     gf.kind = LinearGradient{45, true};
                     return serialize_shape_fill(gf);
                 },
                 R"({"kind":{"angle":45.0,"scaled":true,"type":"linear"},"rotWithShape":false,"stops":[{"color":[0,0,0],"pos":0.0,"transparency":0.0},{"color":[255,255,255],"pos":100.0,"transparency":25.0}],"type":"gradient"})"});
    g.push_back({"path gradient with tile and flip", [] {
                     GradientFill gf;
                     gf.kind = PathGradient{PathShape::Rect, {50, 50, 50, 50}};
                     // Four zeros are still a set tile, so the key appears, in contrast to the
                     // linear gradient above.
                     gf.tile = Quad{0, 0, 0, 0};
                     gf.flip = TileFlip::XY;
                     gf.rot_with_shape = true;
                     return serialize_shape_fill(gf);
                 },
                 R"({"flip":"xy","kind":{"focus":[50.0,50.0,50.0,50.0],"shape":"rect","type":"path"},"rotWithShape":true,"stops":[],"tile":[0.0,0.0,0.0,0.0],"type":"gradient"})"});
    // Dash and gap go out as a pair of integers with no decimal part. The "custom" wrapper sets
    // this form apart from a preset.
    g.push_back({"custom dash", [] { return serialize_line_dash(CustomDash{{{400000, 200000}}}); },
                 R"({"custom":[[400000,200000]]})"});
    // A preset is a bare string, so the JSON type alone tells it from a custom dash.
    g.push_back({"preset dash", [] { return serialize_line_dash(LineDashPreset::LongDashDotDot); },
                 R"("longDashDotDot")"});
    // Points are written as coordinate pairs inside their path, next to the closed flag. Size,
    // alpha and the paths are the whole text here; nothing else of the freeform is written when
    // unset.
    g.push_back({"plain freeform", [] {
                     Freeform f;
                     f.w = 10;
                     f.h = 10;
                     f.alpha = 1;
                     f.paths.push_back(FreePath{{{0, 0}, {1, 1}}, true});
                     return serialize_freeform(f);
                 },
                 R"({"alpha":1.0,"h":10.0,"paths":[{"closed":true,"pts":[[0.0,0.0],[1.0,1.0]]}],"w":10.0})"});
    // A shadow that exists is written in full, zeros included. Whether there is a shadow at all is
    // decided one level up, in the effects.
    g.push_back({"zero shadow", [] { return serialize_shadow(Shadow{}); },
                 R"({"angle":0.0,"blur":0.0,"color":[0,0,0],"distance":0.0,"rotWithShape":false,"transparency":0.0})"});
    // Effects that aren't set leave no key, so an empty set is {} and not a row of nulls.
    g.push_back({"empty effects", [] { return serialize_shape_effects(ShapeEffects{}); }, "{}"});
    // The colour comes first, then size and transparency; 1.5 and 3 differ so the text fixes which
    // is which.
    g.push_back({"glow 1.5 and 3", [] { return serialize_glow(Glow{{1, 1, 1}, 1.5f, 3}); },
                 R"({"color":[1,1,1],"size":1.5,"transparency":3.0})"});

    // ---- Text effects
    g.push_back({"no glyph fill", [] {
                     TextEffects e;
                     // An explicit "no fill" is a value of its own and is written as a tagged
                     // object, while the effects that stay unset have no key.
                     e.fill = TextFillNone{};
                     return serialize_text_effects(e);
                 },
                 R"({"fill":{"type":"none"}})"});
    // The missing colour is null and the key stays, so an outline that gives just a width can be
    // told from one that is black. The values are colour, width, transparency.
    g.push_back({"outline without colour", [] { return serialize_text_outline(TextOutline{std::nullopt, 0.75f, 0}); },
                 R"({"color":null,"transparency":0.0,"width":0.75})"});
    // With no adjustments the "adj" key is left out, not written as an empty list.
    g.push_back({"warp without adjustments", [] { return serialize_text_warp(TextWarp{"textArchUp", {}}); },
                 R"({"preset":"textArchUp"})"});
    // An adjustment is a pair of name and value in a list, so the order in which they were given
    // is kept. The value is an integer and prints as 25, not 25.0.
    g.push_back({"warp with one adjustment", [] { return serialize_text_warp(TextWarp{"textArchUp", {{"adj", 25}}}); },
                 R"({"adj":[["adj",25]],"preset":"textArchUp"})"});
    // An empty stop list is written as [], and the NaN angle as null; neither makes its key
    // vanish.
    g.push_back({"gradient text fill NaN angle", [] { return serialize_text_fill(TextFillGradient{{}, kNaN}); },
                 R"({"angle":null,"stops":[],"type":"gradient"})"});
    // A solid text fill uses the tagged object, with no bare array as for shapes in the records
    // above. The reflection takes transparency, size, distance and blur in that order: 50, 90, 1,
    // 0.5.
    g.push_back({"solid text fill and reflection", [] {
                     return Json::array({serialize_text_fill(TextFillSolid{{9, 8, 7}, 20}),
                                         serialize_reflection(Reflection{50, 90, 1, 0.5f})});
                 },
                 R"([{"color":[9,8,7],"transparency":20.0,"type":"solid"},{"blur":0.5,"distance":1.0,"size":90.0,"transparency":50.0}])"});

    // ---- Content controls
    g.push_back({"plain content control", [] { return serialize_content_control(ContentControl{}); },
                 R"({"block":false,"kind":{"type":"richText"},"lock":"unlocked","placeholder":"","placeholderText":"","showingPlaceholder":false,"tag":"","temporary":false,"title":""})"});
    // Zero is a real id and is written, so presence can't be tested by comparing with zero. Ids
    // may also be negative.
    g.push_back({"control ids", [] {
                     ContentControl a, b;
                     a.id = -5;
                     b.id = 0;
                     return Json::array({serialize_content_control(a)["id"], serialize_content_control(b)["id"]});
                 },
                 "[-5,0]"});
    // The mark characters are single code points and are written as one-character UTF-8 strings.
    // The unchecked mark isn't set here and shows its default, and the empty fonts stay in the
    // text.
    g.push_back({"check box", [] {
                     cc::CheckBox c;
                     c.checked = true;
                     c.checked_char = U'\u2612';
                     c.checked_font = "MS Gothic";
                     return serialize_content_control_kind(c);
                 },
                 R"({"checked":true,"checkedChar":"☒","checkedFont":"MS Gothic","type":"checkBox","uncheckedChar":"☐","uncheckedFont":""})"});
    // An empty list and an empty last value are both written, so the three keys are there for a
    // control with no choices.
    g.push_back({"empty drop-down", [] { return serialize_content_control_kind(cc::DropDown{}); },
                 R"({"items":[],"lastValue":"","type":"dropDown"})"});
    // One value per remaining kind, told apart by the type tag. Members come from positional
    // initialisers, so reordering a struct's fields would change this text: a gallery takes list,
    // gallery, category, unique, and a date takes full date, format, language, calendar, storage.
    g.push_back({"control kinds", [] {
                     return Json::array({
                         serialize_content_control_kind(cc::Text{true}),
                         serialize_content_control_kind(cc::ComboBox{{ListItem{"One", "1"}}, "1"}),
                         serialize_content_control_kind(cc::Date{"2024-01-02T00:00:00Z", "yyyy", "ko-KR", "gregorian", "dateTime"}),
                         serialize_content_control_kind(cc::Picture{}),
                         serialize_content_control_kind(cc::Gallery{true, "g", "c", false}),
                         serialize_content_control_kind(cc::RepeatingSection{"t", true}),
                         serialize_content_control_kind(cc::RepeatingSectionItem{}),
                     });
                 },
                 R"([{"multiLine":true,"type":"text"},{"items":[{"display":"One","value":"1"}],"lastValue":"1","type":"comboBox"},{"calendar":"gregorian","format":"yyyy","fullDate":"2024-01-02T00:00:00Z","lid":"ko-KR","storeAs":"dateTime","type":"date"},{"type":"picture"},{"category":"c","gallery":"g","list":true,"type":"gallery","unique":false},{"noInsertDelete":true,"title":"t","type":"repeatingSection"},{"type":"repeatingSectionItem"}])"});
    // Set but default run properties give {}, which keeps "has run properties" apart from "has
    // none". The XML strings are written unchanged, and the end markup, which was not set, has no
    // key.
    g.push_back({"default run props still written", [] {
                     ContentControl c;
                     c.run_props = CharProps{};
                     c.extra = {"<w:a/>"};
                     c.rpr_xml = "<w:rPr/>";
                     Json j = serialize_content_control(c);
                     return Json::array({j["runProps"], j["extra"], j["rprXml"], j.contains("endPrXml")});
                 },
                 R"([{},["<w:a/>"],"<w:rPr/>",false])"});

    // ---- Equations
    g.push_back({"plain math run", [] { return serialize_math_node(mrun("x")); }, R"({"t":"run","text":"x"})"});
    // The style and the script are separate members, so they show up under separate keys.
    g.push_back({"bold italic script run", [] {
                     MRun r{"x"};
                     r.sty = MathSty::BoldItalic;
                     r.scr = MathScr::Script;
                     return serialize_math_node(MNode{r});
                 },
                 R"({"scr":"script","sty":"boldItalic","t":"run","text":"x"})"});
    // Numerator and denominator are lists of nodes, even with a single run in them. The kind isn't
    // set and comes out as its default, bar.
    g.push_back({"one over two", [] {
                     math::Frac f;
                     f.num.push_back(mrun("1"));
                     f.den.push_back(mrun("2"));
                     return serialize_math_node(MNode{f});
                 },
                 R"({"den":[{"t":"run","text":"2"}],"kind":"bar","num":[{"t":"run","text":"1"}],"t":"frac"})"});
    // An unset delimiter is null and a set one is a one-character string. The raw string uses ~ in
    // its own delimiter because the text has a closing bracket followed by a quote, which would
    // end a plain raw string.
    g.push_back({"delimiters", [] {
                     math::Delim plain;
                     math::Delim paren;
                     paren.beg = U'(';
                     paren.end = U')';
                     return Json::array({serialize_math_node(MNode{plain}), serialize_math_node(MNode{paren})});
                 },
                 R"~([{"beg":null,"elems":[],"end":null,"grow":false,"sep":null,"shp_match":false,"t":"delim"},{"beg":"(","elems":[],"end":")","grow":false,"sep":null,"shp_match":false,"t":"delim"}])~"});
    // The operator shows its default sign, while the limit location is null, so "not given" stays
    // apart from either location.
    g.push_back({"n-ary without limit location", [] { return serialize_math_node(MNode{math::Nary{}}); },
                 R"({"chr":"∫","e":[],"grow":false,"lim_loc":null,"sub":[],"sub_hide":false,"sup":[],"sup_hide":false,"t":"nary"})"});
    // An empty math record has no "nodes" key; it appears with the first node. This is why the
    // equation with markup alone has no math.
    g.push_back({"math with defaults", [] {
                     Math m;
                     Math n;
                     n.nodes.push_back(mrun("y"));
                     return Json::array({serialize_math(m), serialize_math(n)});
                 },
                 R"([{},{"nodes":[{"t":"run","text":"y"}]}])"});
    g.push_back({"one-row two-cell matrix", [] {
                     math::Matrix m;
                     // The brackets nest as rows, cells, nodes: one row holds two cells, and a
                     // cell is a list with one run. The column alignments are a separate list,
                     // here with an entry for each of the two columns.
                     m.rows = {{{mrun("a")}, {mrun("b")}}};
                     m.col_jc = {ColJc::Center, ColJc::Left};
                     return serialize_math_node(MNode{m});
                 },
                 R"({"col_jc":["center","left"],"rows":[[[{"t":"run","text":"a"}],[{"t":"run","text":"b"}]]],"t":"matrix"})"});
    // Covers the node kinds that have no record above, mostly empty, so that the text shows their
    // default keys. The infinite size becomes null.
    g.push_back({"other math nodes", [] {
                     MRun r{"r"};
                     r.nor = true;
                     r.lit = true;
                     r.size = kInf;
                     r.color = Rgb{1, 2, 3};
                     r.font = "Cambria Math";
                     r.brk = 1;
                     // Hide and strike are each four flags in a fixed order. Strike is untouched
                     // and still written.
                     math::BorderBox bb;
                     bb.hide = {true, false, false, true};
                     return Json::array({
                         serialize_math_node(MNode{r}),
                         serialize_math_node(MNode{math::Script{ScriptKind::SubSup, {}, {}, {}}}),
                         serialize_math_node(MNode{math::Rad{}}),
                         serialize_math_node(MNode{math::Func{}}),
                         serialize_math_node(MNode{math::Lim{true, {}, {}}}),
                         serialize_math_node(MNode{math::Acc{}}),
                         serialize_math_node(MNode{math::Bar{true, {}}}),
                         serialize_math_node(MNode{bb}),
                         serialize_math_node(MNode{math::Boxed{}}),
                         serialize_math_node(MNode{math::GroupChr{}}),
                         serialize_math_node(MNode{math::EqArr{{{}, {}}}}),
                         serialize_math_node(MNode{math::Phant{}}),
                     });
                 },
                 R"([{"brk":1,"color":[1,2,3],"font":"Cambria Math","lit":true,"nor":true,"size":null,"t":"run","text":"r"},{"base":[],"kind":"subSup","sub":[],"sup":[],"t":"script"},{"deg":[],"deg_hide":false,"e":[],"t":"rad"},{"e":[],"name":[],"t":"func"},{"e":[],"lim":[],"t":"lim","upper":true},{"chr":"̂","e":[],"t":"acc"},{"e":[],"t":"bar","top":true},{"e":[],"hide":[true,false,false,true],"strike":[false,false,false,false],"t":"borderBox"},{"e":[],"t":"boxed"},{"chr":"⏟","e":[],"t":"groupChr","top":false},{"rows":[[],[]],"t":"eqArr"},{"e":[],"show":true,"t":"phant","zero_asc":false,"zero_desc":false,"zero_wid":false}])"});

    // ---- 3D models
    g.push_back({"empty mesh", [] { return serialize_mesh3d(Mesh3d{}); }, R"({"triangles":[],"vertices":[]})"});
    g.push_back({"model spec", [] {
                     Model3dSpec s;
                     s.rotation = {0, 30, 0};
                     // The float 0.1 is widened to double before printing, hence
                     // 0.10000000149011612. The long digits are the exact form and a shorter 0.1
                     // would be a different text.
                     s.mesh.vertices = {{0.1f, 0, kNaN}};
                     // The triangle names vertex 0 three times and is written as it stands:
                     // serialising doesn't test a mesh for sense. Indices are integers,
                     // coordinates floats.
                     s.mesh.triangles = {{0, 0, 0}};
                     s.color = {10, 20, 30};
                     return serialize_model3d_spec(s);
                 },
                 R"({"color":[10,20,30],"mesh":{"triangles":[[0,0,0]],"vertices":[[0.10000000149011612,0.0,null]]},"rotation":[0.0,30.0,0.0]})"});

    // ---- Sections and stories
    g.push_back({"section with nothing optional", [] {
                     SectionProps s;
                     s.page_w = 595.3f;
                     s.page_h = 841.9f;
                     s.margin_top = s.margin_bottom = 72;
                     s.margin_left = s.margin_right = 90;
                     s.header = s.footer = 36;
                     return serialize_section_props(s);
                 },
                 R"({"columns":{"count":1,"separator":false,"space":0.0,"widths":[]},"docGrid":null,"footer":36.0,"footers":{"default":null,"even":null,"first":null},"gutter":0.0,"header":36.0,"headers":{"default":null,"even":null,"first":null},"landscape":false,"lineNumbers":null,"marginBottom":72.0,"marginLeft":90.0,"marginRight":90.0,"marginTop":72.0,"pageBorders":null,"pageH":841.9000244140625,"pageNumFormat":"decimal","pageNumStart":null,"pageW":595.2999877929688,"rtl":false,"start":"nextPage","titlePage":false,"valign":"top"})"});
    // Sets the members the previous text leaves out or shows as null. Some, such as the note
    // properties and the "set" flags, appear just when they hold something; others, such as the
    // grid, are null until then.
    g.push_back({"section optional members", [] {
                     SectionProps s;
                     // One value is enough to bring in the footnote properties, and they then list
                     // that value alone. The endnote properties are untouched and have no key.
                     s.footnote_pr.num_start = 1;
                     s.page_w = kNaN;
                     s.page_num_set = true;
                     s.text_direction = TextDirection::Up;
                     s.text_direction_set = true;
                     // False and unset differ: the flag is written because it was assigned.
                     s.form_prot = false;
                     s.fmt_change = PropChange<SectionProps>{2, {}};
                     // Type, line pitch, character spacing: the pitch is a float, 18.0, and the
                     // spacing a signed integer, -3.
                     s.doc_grid = DocGrid{DocGridType::LinesAndChars, 18, -3};
                     // The numbers are step, start and distance, in that order: every 5th line,
                     // from 1, at 18.
                     s.line_numbers = LineNumbering{5, 1, 18, LineNumberRestart::Section};
                     s.columns.widths = {{100, 10}, {200, 0}};
                     s.columns.count = 2;
                     Json j = serialize_section_props(s);
                     return Json::array({j["footnotePr"], j.contains("endnotePr"), j["pageW"], j["pageNumSet"],
                                         j["textDirection"], j["textDirectionSet"], j["formProt"],
                                         j["fmtChange"]["rev"], j["docGrid"], j["lineNumbers"], j["columns"]["widths"]});
                 },
                 R"([{"numStart":1},false,null,true,"up",true,false,2,{"charSpace":-3,"linePitch":18.0,"type":"linesAndChars"},{"countBy":5,"distance":18.0,"restart":"section","start":1},[[100.0,10.0],[200.0,0.0]]])"});
    // A header is given by its story number. The pages without one of their own stay as null keys.
    g.push_back({"header set with default story", [] { return serialize_header_set(HeaderSet{7, {}, {}}); },
                 R"({"default":7,"even":null,"first":null})"});
    // The four members are position, format, start and restart. With all four set, the keys appear
    // in alphabetical order.
    g.push_back({"note props", [] {
                     return serialize_note_props(NoteProps{NotePosition::BeneathText, NumFmt::LowerRoman, 3,
                                                           NoteNumRestart::EachPage});
                 },
                 R"({"numFmt":"lowerRoman","numRestart":"eachPage","numStart":3,"pos":"beneathText"})"});
    // The resolved form has a value for every one of the four members, with no key left out,
    // unlike the footnote properties of a section above.
    g.push_back({"resolved note props", [] { return serialize_resolved_note_props(ResolvedNoteProps{}); },
                 R"({"numFmt":"decimal","numRestart":"continuous","numStart":1,"pos":"pageBottom"})"});
    // The automatic colour alone makes the body differ from its default, and then the body is
    // written in full, defaults included.
    g.push_back({"story body with only auto colour", [] {
                     ShapeStory s;
                     s.body.auto_color = Rgb{0, 0, 0};
                     s.blocks.push_back(make_block(para("t")));
                     return serialize_shape_story(s);
                 },
                 R"({"blocks":[{"kind":"para","runs":[{"len":1}],"text":"t"}],"body":{"anchor":"top","autoColor":[0,0,0],"autoFit":false,"inset":null,"next":null,"noWrap":false,"vert":"horz"},"kind":"textBox"})"});
    // A body at its defaults is left out as a whole; blocks and kind remain.
    g.push_back({"story with default body", [] { return serialize_shape_story(ShapeStory{}); },
                 R"({"blocks":[],"kind":"textBox"})"});

    // ---- Numbering formats
    g.push_back({"number format names", [] {
                     return Json::array({num_fmt_name(NumFmt::None), num_fmt_name(NumFmt::Bullet),
                                         num_fmt_name(NumFmt::DollarText), num_fmt_name(NumFmt::DecimalZero)});
                 },
                 R"(["none","bullet","dollarText","decimalZero"])"});

    // ---- Shape lines and kept sources
    g.push_back({"empty shape extra", [] { return serialize_shape_extra(ShapeExtra{}); }, "{}"});
    g.push_back({"round cap line", [] {
                     ShapeExtra e;
                     // Changing one member of the line brings in "line" with that member alone,
                     // not the line's other defaults.
                     e.line.cap = LineCap::Round;
                     return serialize_shape_extra(e);
                 },
                 R"({"line":{"cap":"round"}})"});
    // Round and bevel have nothing to carry and are bare strings. A miter is an object because it
    // may have a limit, and a miter without one keeps the key as null.
    g.push_back({"line joins", [] {
                     return Json::array({serialize_line_join(LineJoinMiter{}), serialize_line_join(LineJoinMiter{800000}),
                                         serialize_line_join(LineJoinRound{}), serialize_line_join(LineJoinBevel{})});
                 },
                 R"([{"miter":{"limit":null}},{"miter":{"limit":800000}},"round","bevel"])"});
    // The one positional value is "standard"; the shading flag keeps its default and is still
    // written.
    g.push_back({"standard horizontal rule", [] { return serialize_horizontal_rule(HorizontalRule{true}); },
                 R"({"noShade":false,"standard":true})"});
    // The markup is kept together with the references it uses, given as id, kind, target and an
    // external flag. The unset corner is null, but the unset geometry has no key.
    g.push_back({"shape source without geometry", [] {
                     ShapeSource s;
                     s.properties = Embedded{"<wps:spPr/>", {EmbeddedRef{"rId1", "image", "media/a.png", false}}};
                     return serialize_shape_source(s);
                 },
                 R"({"corner":null,"kind":"rectangle","properties":{"refs":[{"external":false,"id":"rId1","kind":"image","target":"media/a.png"}],"xml":"<wps:spPr/>"}})"});
    // Compares the key lists of three related records: the line has no fill keys, and the text box
    // adds a body to those of the rectangle. The body is written even at its defaults here, unlike
    // in a shape story.
    g.push_back({"VML sources", [] {
                     VmlRectSource r;
                     VmlLineSource l;
                     VmlTextBoxSource t;
                     Json jr = serialize_vml_rect_source(r), jl = serialize_vml_line_source(l),
                          jt = serialize_vml_text_box_source(t);
                     // Joins the keys with a trailing comma, which is why the expected lists end
                     // in one.
                     auto keys = [](const Json& o) {
                         std::string k;
                         for (auto& [key, v] : o.items()) k += key + ",";
                         return k;
                     };
                     return Json::array({keys(jr), keys(jl), keys(jt), jt["body"], jr["fillAlpha"]});
                 },
                 R"(["fill,fillAlpha,float,frame,h,stroke,strokeWidth,w,","float,frame,h,stroke,strokeWidth,w,","body,fill,fillAlpha,float,frame,h,stroke,strokeWidth,w,",{"anchor":"top","autoFit":false,"inset":null,"next":null,"noWrap":false,"vert":"horz"},null])"});

    // ---- Charts
    g.push_back({"chart without title and legend", [] {
                     ChartSpec c;
                     // A missing point and an infinite one both become null, so the text can't
                     // tell them apart; the list keeps its three places and the points stay lined
                     // up with their categories.
                     c.series.push_back(ChartSeries{"S", {1.5, std::nullopt, std::numeric_limits<double>::infinity()}});
                     Json j = serialize_chart_spec(c);
                     // The kind of chart is written under "type", and the check for "kind" pins
                     // that there is no second key for it.
                     return Json::array({j["title"], j["legend"], j["series"], j["type"], j.contains("kind"),
                                         j["formatting"]["series"]});
                 },
                 R"([null,null,[{"name":"S","values":[1.5,null,null]}],"column",false,[]])"});
    // The hide flags are false and the numeric settings null when nothing is chosen, so the set of
    // keys is the same for any options record.
    g.push_back({"chart options", [] { return serialize_chart_options(ChartOptions{}); },
                 R"({"firstSliceAngle":null,"gapWidth":null,"hideCategoryAxis":false,"hideGridlines":false,"hideValueAxis":false,"holeSize":null,"overlap":null,"valueFormat":null,"valueMajorUnit":null,"valueMax":null,"valueMin":null})"});
    // Null stands for unset here, with two exceptions: effects are an empty object and overlay is
    // false.
    g.push_back({"chart area format", [] { return serialize_chart_area_format(ChartAreaFormat{}); },
                 R"({"effects":{},"fill":null,"fontSize":null,"gradientAngle":null,"gradientEnd":null,"layout":null,"line":null,"lineWidth":null,"overlay":false,"textColor":null})"});

    // ---- SmartArt
    g.push_back({"item without format", [] { return serialize_smart_art_item(SmartArtItem{"Step", 0, {}}); },
                 R"({"level":0,"text":"Step"})"});
    // Once a format exists it is written in full: one set member still gives all 14 keys, 13 of
    // them null.
    g.push_back({"one-member SmartArt format", [] {
                     SmartArtNodeFormat f;
                     f.bold = true;
                     return serialize_smart_art_node_format(f);
                 },
                 R"({"after":null,"align":null,"before":null,"bold":true,"fill":null,"font":null,"italic":null,"line":null,"lineWidth":null,"size":null,"spacing":null,"strike":null,"textColor":null,"underline":null})"});
    // The values are layout, items, colours; the empty item list is written as [].
    g.push_back({"SmartArt spec", [] {
                     return serialize_smart_art_spec(SmartArtSpec{SmartArtLayout::Target, {}, SmartArtColors::Colorful});
                 },
                 R"({"colors":"colorful","items":[],"layout":"target"})"});

    // ---- Pictures and graphic frames
    g.push_back({"ink frame", [] {
                     Graphic gr;
                     gr.kind = GraphicKind::Ink;
                     gr.w = 5;
                     gr.h = 6;
                     return serialize_graphic(gr);
                 },
                 R"({"h":6.0,"items":[],"kind":"ink","w":5.0})"});
    g.push_back({"graphic items", [] {
                     item::Path tri;
                     // Segments are one-key objects named after their command, while "close" has
                     // no numbers and is a bare string. The order of the list is the order of
                     // drawing.
                     tri.segs = {seg::Move{0, 0}, seg::Line{1, 0}, seg::Line{0, 1}, seg::Close{}};
                     item::Text text;
                     text.text = "T";
                     // The items share one list form and are told apart by "type". Their
                     // rectangles are arrays of four numbers, and the NaN in the last cubic
                     // coordinate becomes null without shifting the others.
                     return Json::array({serialize_graphic_item(item::Shape{}), serialize_graphic_item(tri),
                                         serialize_graphic_item(text),
                                         serialize_graphic_item(item::Image{{1, 2, 3, 4}, "m"}),
                                         serialize_path_segment(seg::Cubic{1, 2, 3, 4, 5, kNaN})});
                 },
                 R"([{"fill":null,"kind":"rectangle","rect":[0.0,0.0,0.0,0.0],"stroke":null,"stroke_width":0.0,"type":"shape"},{"fill":null,"segs":[{"move":[0.0,0.0]},{"line":[1.0,0.0]},{"line":[0.0,1.0]},"close"],"stroke":null,"stroke_width":0.0,"type":"path"},{"align":"left","bold":false,"color":[0,0,0],"font":null,"rect":[0.0,0.0,0.0,0.0],"size":0.0,"text":"T","type":"text"},{"media":"m","rect":[1.0,2.0,3.0,4.0],"type":"image"},{"cubic":[1.0,2.0,3.0,4.0,5.0,null]}])"});
    // A span is written in full at its defaults; the empty range is start 0 and end 0, and a
    // missing font is null.
    g.push_back({"text span", [] { return serialize_graphic_text_span(GraphicTextSpan{}); },
                 R"({"baselineShift":0.0,"bold":false,"color":[0,0,0],"end":0,"font":null,"italic":false,"size":0.0,"spacing":0.0,"start":0,"strike":false,"underline":false})"});
    // Effects and line are written as {} here, while a shape leaves its empty effects out. The
    // missing blip and source are null.
    g.push_back({"picture without blip", [] { return serialize_picture_appearance(PictureAppearance{}); },
                 R"({"blip":null,"effects":{},"line":{},"source":null,"stroke":null,"strokeWidth":0.0,"transparency":0.0})"});
    g.push_back({"picture blip and vector", [] {
                     PictureBlip b;
                     b.media = "m";
                     // Width and height come first, then the paths; a path takes points, closed,
                     // fill, stroke and stroke width. The unset stroke is null, so width and
                     // colour are independent of each other.
                     b.vector = PictureVector{1, 2, {PictureVectorPath{{{0, 0}}, true, Rgb{1, 1, 1}, {}, 0.5f}}};
                     return serialize_picture_blip(b);
                 },
                 R"({"media":"m","source":{"refs":[],"xml":""},"vector":{"height":2.0,"paths":[{"closed":true,"fill":[1,1,1],"points":[[0.0,0.0]],"stroke":null,"stroke_width":0.5}],"width":1.0}})"});
    g.push_back({"VML picture digest", [] {
                     VmlPictureSource v;
                     // The digest takes the array form used for run boundaries, but under a
                     // camelCase key.
                     v.data_sha256 = sha256("");
                     return serialize_vml_picture_source(v)["dataSha256"];
                 },
                 "[227,176,196,66,152,252,28,20,154,251,244,200,153,111,185,36,39,174,65,228,100,155,147,76,164,149,153,27,120,82,184,85]"});

    // ---- Colour bindings
    g.push_back({"binding with only a slot", [] { return serialize_word_color_binding(WordColorBinding{ThemeColorSlot::Accent1}); },
                 R"({"fallback":null,"shade":null,"slot":"accent1","tint":null,"visible":null})"});
    g.push_back({"binding colours", [] {
                     // Takes slot, tint, shade, fallback and visible, in that order. The tint 0x99
                     // is written as the decimal 153, and the two colours differ so that fallback
                     // and visible can't be swapped unnoticed.
                     WordColorBinding b{ThemeColorSlot::Text1, 0x99, {}, Color{Rgb{255, 0, 0}}, Color{AutoColor{}}};
                     return serialize_word_color_binding(b);
                 },
                 R"({"fallback":{"Rgb":[255,0,0]},"shade":null,"slot":"text1","tint":153,"visible":"Auto"})"});
    // The visible colour is a bare array here and not the {"Rgb": ...} form of the binding above,
    // since a scheme colour can't be automatic. Transforms are a list of kind and integer value,
    // and their order is kept.
    g.push_back({"scheme binding", [] {
                     SchemeColorBinding a{ThemeColorSlot::Accent2, {}, {1, 2, 3}};
                     SchemeColorBinding b{ThemeColorSlot::Dark2, {ColorTransform{ColorTransformKind::LuminanceModulation, 75000}}, {}};
                     return Json::array({serialize_scheme_color_binding(a), serialize_scheme_color_binding(b)["transforms"]});
                 },
                 R"([{"slot":"accent2","transforms":[],"visible":[1,2,3]},[{"kind":"luminanceModulation","value":75000}]])"});

    // ---- Borders, shading, shared values
    g.push_back({"default border", [] { return serialize_border(Border{BorderStyle::Single, 0.5f, true, {}, 0}); },
                 R"({"color":null,"space":0.0,"style":"single","width":0.5,"width_implicit":true})"});
    g.push_back({"borders with only top", [] {
                     Borders b;
                     // A border of style none is an object, while an absent side is null. The two
                     // must not be merged: one says "no border here", the other says nothing.
                     b.top = Border{BorderStyle::None, 0, false, Rgb{0, 0, 255}, 1};
                     return serialize_borders(b);
                 },
                 R"({"between":null,"bottom":null,"inside_v":null,"left":null,"right":null,"top":{"color":[0,0,255],"space":1.0,"style":"none","width":0.0,"width_implicit":false}})"});
    // An automatic colour is the string "Auto" and a fixed one an object with the key "Rgb". Both
    // spellings begin with a capital, unlike the enumeration names. Border style Empty has a name
    // of its own, next to none.
    g.push_back({"colour values", [] {
                     return Json::array({serialize_color(AutoColor{}), serialize_color(Rgb{255, 0, 16}),
                                         enum_name(BorderStyle::Empty)});
                 },
                 R"(["Auto",{"Rgb":[255,0,16]},"empty"])"});
    // The attribute map is written as {} when empty, and the visible colour as null.
    g.push_back({"empty shading binding", [] { return serialize_shading_binding(ShadingBinding{}); },
                 R"({"attributes":{},"visible":null})"});
    g.push_back({"cell margins with NaN bottom", [] {
                     CellProps c;
                     // A NaN in one side gives null in its place, so the array still has four
                     // entries and the fourth margin stays fourth.
                     c.margins = Quad{1, 2, kNaN, 4};
                     return serialize_cell_props(c)["margins"];
                 },
                 "[1.0,2.0,null,4.0]"});

    // ---- Character properties
    g.push_back({"default char props", [] { return serialize_char_props(CharProps{}); }, "{}"});
    g.push_back({"char props examples", [] {
                     CharProps a, b, c, d, e, f, h;
                     // Bold off is a direct setting and has to survive, since leaving it out would
                     // mean "not stated".
                     a.bold = false;
                     b.highlight = Highlight::None;
                     c.color = AutoColor{};
                     d.color = Rgb{0, 0, 0};
                     e.size = kNaN;
                     // The old properties are written through the same sparse form, so an empty
                     // set gives {} beside the revision number.
                     f.fmt_change = PropChange<CharProps>{3, {}};
                     // Target first, then frame; the empty frame name is still written.
                     h.link_target_frame = HyperlinkFrame{"http://x", ""};
                     return Json::array({serialize_char_props(a), serialize_char_props(b), serialize_char_props(c),
                                         serialize_char_props(d), serialize_char_props(e), serialize_char_props(f),
                                         serialize_char_props(h)});
                 },
                 R"([{"bold":false},{"highlight":"none"},{"color":"Auto"},{"color":{"Rgb":[0,0,0]}},{"size":null},{"fmtChange":{"old":{},"rev":3}},{"linkTargetFrame":{"frame":"","target":"http://x"}}])"});
    // Once a font binding exists, its four font slots are written, with null for those unset. The
    // attributes are kept as a map from attribute name to value.
    g.push_back({"font binding with east asia only", [] {
                     CharProps p;
                     FontBinding fb;
                     fb.east_asia = "Batang";
                     fb.attributes = {{"w:eastAsiaTheme", "minorEastAsia"}};
                     p.font_binding = fb;
                     return serialize_char_props(p);
                 },
                 R"({"fontBinding":{"attributes":{"w:eastAsiaTheme":"minorEastAsia"},"complex":null,"eastAsia":"Batang","highAnsi":null,"latin":null}})"});

    // ---- East Asian layout and OpenType features
    g.push_back({"combined two lines", [] {
                     EastAsianLayout l;
                     l.combine = true;
                     l.combine_brackets = CombineBrackets::Round;
                     EastAsianLayout m;
                     m.id = -1;
                     return Json::array({serialize_east_asian_layout(l), serialize_east_asian_layout(m)});
                 },
                 R"([{"combine":true,"combineBrackets":"round"},{"id":-1}])"});
    g.push_back({"stylistic set 3", [] {
                     OpenTypeFeatures f;
                     // The optional list has to be created before it can be indexed. It has 20
                     // places, and index 2 is set 3; places that aren't touched are null, so the
                     // position carries the number of the set.
                     f.stylistic_sets.emplace();
                     (*f.stylistic_sets)[2] = true;
                     OpenTypeFeatures g2;
                     g2.ligatures = Ligatures::None;
                     CharProps p;
                     // An empty feature record that is set gives "openType":{}, which differs from
                     // no key.
                     p.open_type = OpenTypeFeatures{};
                     return Json::array({serialize_open_type_features(f), serialize_open_type_features(g2),
                                         serialize_char_props(p)});
                 },
                 R"([{"stylisticSets":[null,null,true,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]},{"ligatures":"none"},{"openType":{}}])"});

    // ---- Paragraph properties
    g.push_back({"default para props", [] { return serialize_para_props(ParaProps{}); }, "{}"});
    g.push_back({"para props examples", [] {
                     ParaProps a, b, c, d, e, f, h;
                     a.line_spacing = LineSpacing{LineSpacing::Rule::Exactly, 12};
                     // Creates an empty tab list, written as []. That is a statement of its own
                     // and not the same as leaving the tabs unset.
                     b.tabs.emplace();
                     // The frame has to be assigned before the two lines below reach into it with
                     // an arrow. Once there, it is written with nulls for its unset members.
                     c.frame = TextFrame{};
                     c.frame->w = 100;
                     c.frame->wrap = "around";
                     d.indent_first = -18;
                     // The number comes first and the level second, so 3, 0 gives level 0 of list
                     // 3. Level 0 is written.
                     e.numbering = NumRef{3, 0};
                     f.conditional_style = {{"w:firstRow", "1"}};
                     h.fmt_change = PropChange<ParaProps>{1, {}};
                     // Revision first, then the original number text, which is kept as a string.
                     h.num_change = NumChange{2, "1."};
                     // A tab is position, alignment and leader, and "pos" is a float.
                     h.tabs = std::vector<TabStop>{TabStop{72, TabAlign::Decimal, TabLeader::MiddleDot}};
                     return Json::array({serialize_para_props(a), serialize_para_props(b), serialize_para_props(c),
                                         serialize_para_props(d), serialize_para_props(e), serialize_para_props(f),
                                         serialize_para_props(h)});
                 },
                 R"([{"lineSpacing":{"rule":"exactly","value":12.0}},{"tabs":[]},{"frame":{"anchorLock":null,"h":null,"hAnchor":null,"hExact":null,"hSpace":null,"vAnchor":null,"vSpace":null,"w":100.0,"wrap":"around","x":null,"xAlign":null,"y":null,"yAlign":null}},{"indentFirst":-18.0},{"numbering":{"level":0,"num":3}},{"conditionalStyle":{"w:firstRow":"1"}},{"fmtChange":{"old":{},"rev":1},"numChange":{"original":"1.","rev":2},"tabs":[{"align":"decimal","leader":"middleDot","pos":72.0}]}])"});

    // ---- Table, row and cell properties
    g.push_back({"table props with nothing set", [] { return serialize_table_props(TableProps{}); },
                 R"({"align":null,"borders":null,"caption":null,"cellMargins":null,"fixed":false,"indent":null,"look":{"bandedColumns":false,"bandedRows":false,"firstColumn":false,"headerRow":false,"lastColumn":false,"totalRow":false},"shading":null,"style":null,"width":null,"widthPct":null})"});
    // Four alternatives with four shapes: an amount is an object whose key gives the unit, and the
    // two without an amount are bare strings.
    g.push_back({"cell spacings", [] {
                     return Json::array({serialize_cell_spacing(CellSpacingPoints{1.5f}),
                                         serialize_cell_spacing(CellSpacingPercent{10}),
                                         serialize_cell_spacing(CellSpacingAuto{}), serialize_cell_spacing(CellSpacingNil{})});
                 },
                 R"([{"points":1.5},{"percent":10.0},"auto","nil"])"});
    // These members have no key in the default text and appear once set. The overlap flag shows
    // that an assigned false is written. The caption, by contrast, is null when unset.
    g.push_back({"table props optional members", [] {
                     TableProps p;
                     p.shading_nil = true;
                     p.bidi_visual = true;
                     p.float_ = TableFloat{};
                     p.description = "d";
                     p.inline_overlap = false;
                     p.cell_margins_mask = 5;
                     Json j = serialize_table_props(p);
                     return Json::array({j["shadingNil"], j["bidiVisual"], j["float"], j["description"],
                                         j["inlineOverlap"], j["cellMarginsMask"], j["caption"]});
                 },
                 R"([true,true,{"dist":[0.0,0.0,0.0,0.0],"hAlign":null,"hRel":"column","overlap":false,"vAlign":null,"vRel":"paragraph","x":0.0,"y":0.0},"d",false,5,null])"});
    // The baseline for the row members below: four keys, with height null and the rule auto.
    g.push_back({"row props with nothing set", [] { return serialize_row_props(RowProps{}); },
                 R"({"cantSplit":false,"header":false,"height":null,"heightRule":"auto"})"});
    g.push_back({"row props members", [] {
                     RowProps a, b;
                     a.grid_before = 2;
                     a.cell_spacing = CellSpacingAuto{};
                     // The exceptions reuse the table form in full, so a default record there has
                     // the 11 keys of an untouched table.
                     b.exceptions = TableProps{};
                     Json ja = serialize_row_props(a), jb = serialize_row_props(b);
                     return Json::array({ja["gridBefore"], ja["cellSpacing"], ja.contains("gridAfter"),
                                         jb["exceptions"].size()});
                 },
                 R"([2,"auto",false,11])"});
    // A cell spans 1 column and isn't merged by default, and both facts are written. Hide-mark and
    // fit-text have no key here.
    g.push_back({"cell props with nothing set", [] { return serialize_cell_props(CellProps{}); },
                 R"({"borders":null,"margins":null,"noWrap":false,"shading":null,"span":1,"textDirection":"horizontal","vmerge":"none","width":null})"});
    g.push_back({"cell props members", [] {
                     CellProps c;
                     c.vmerge = VMerge::Continue;
                     c.hide_mark = true;
                     c.fit_text = false;
                     c.borders = Borders{};
                     // Diagonals are the exception among the borders: an unset one has no key,
                     // while the other sides are null. Setting one diagonal must not bring in the
                     // other.
                     c.borders->diagonal_up = Border{};
                     Json j = serialize_cell_props(c);
                     return Json::array({j["vmerge"], j["hideMark"], j["fitText"], j["borders"].contains("diagonal_up"),
                                         j["borders"].contains("diagonal_down")});
                 },
                 R"(["continue",true,false,true,false])"});
    return g;
}

}  // namespace

// The whole text is compared, so a renamed key, a changed default or a different number format in
// any record fails here.
TEST(WordJsonGolden, RecordsGiveTheirExactText) {
    auto table = goldens();
    // A floor on the number of examples, so that entries lost from the table don't go unnoticed.
    EXPECT_GE(table.size(), 100u);
    // Each record is built here and printed in compact form. EXPECT lets the loop go on after a
    // mismatch, and the name says which example it was.
    for (const auto& g : table) EXPECT_EQ(to_json_text(g.make()), g.text) << g.name;
}
