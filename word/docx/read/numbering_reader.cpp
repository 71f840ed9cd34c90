// The numbering part: abstract list definitions and their instances.
#include <string>

#include "docx/read/kept_markup.h"
#include "docx/read/package_readers.h"
#include "docx/read/read_state.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/read/tab_stop.h"
#include "word/doc/enums.h"
#include "word/doc/numbering.h"

namespace tressel::docx {
namespace {

// Valid level indexes are 0 to 8. read_abstract uses this as its array size, so an index has to be
// checked against it before it is used.
constexpr size_t kMaxLevels = 9;
// The warning in read_numbering spells this number out in its text, so the two have to change
// together.
constexpr size_t kMaxPictureBullets = 1024;

// Takes the number from the `w:val` of a named child. A missing child, an unreadable number, a
// negative one and one above UINT32_MAX all give none, so the narrowing cast never wraps.
std::optional<uint32_t> u32_val(const XmlElement& e, std::string_view child) {
    const XmlElement* c = xml_find_child(e, child);
    if (!c) return std::nullopt;
    const auto v = xml_attr_int(*c, "w:val");
    if (!v || *v < 0 || *v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

// Same range rule as u32_val, but for an attribute on the element itself.
std::optional<uint32_t> u32_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr_int(e, name);
    if (!v || *v < 0 || *v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

// Starts from the default level and overlays what the markup gives. It serves both abstract
// definitions and the levels inside an instance's overrides, so a change here reaches both.
doc::ListLevel read_level(const ThemeContext& ctx, const XmlElement& lvl) {
    doc::ListLevel l = doc::default_list_level();
    l.start = u32_val(lvl, "w:start").value_or(0);
    if (const auto fmt = xml_child_val(lvl, "w:numFmt")) l.fmt = doc::parse_num_fmt(*fmt);
    if (const XmlElement* text = xml_find_child(lvl, "w:lvlText")) {
        // A null level text counts as empty even if `w:val` is present.
        const bool null = xml_attr(*text, "w:null").value_or("") == "1" || xml_attr(*text, "w:null").value_or("") == "true";
        l.text = null ? "" : std::string(xml_attr(*text, "w:val").value_or(""));
    } else {
        l.text.clear();
    }
    if (const auto restart = u32_val(lvl, "w:lvlRestart")) {
        // 0 turns restarting off and 1 to 9 is stored as the restart level. A larger value, such
        // as 12, is ignored and the default stays.
        if (*restart == 0) l.restart = false;
        else if (*restart <= kMaxLevels) l.restart_level = static_cast<uint8_t>(*restart);
    }
    if (const auto style = xml_child_val(lvl, "w:pStyle")) l.para_style = std::string(*style);
    if (const XmlElement* legal = xml_find_child(lvl, "w:isLgl")) l.is_legal = read_on_off(*legal);
    if (const auto suff = xml_child_val(lvl, "w:suff"))
        l.suffix = *suff == "space" ? doc::ListSuffix::Space : *suff == "nothing" ? doc::ListSuffix::Nothing : doc::ListSuffix::Tab;
    l.pic_bullet_id = u32_val(lvl, "w:lvlPicBulletId");
    if (const auto jc = xml_child_val(lvl, "w:lvlJc")) {
        // The writing-direction names are mapped here to left and right; other values go to the
        // paragraph alignment parser.
        if (*jc == "start") l.justification = doc::Justification::Left;
        else if (*jc == "end") l.justification = doc::Justification::Right;
        else l.justification = parse_paragraph_alignment(*jc);
    }
    // Indents start from zero rather than from the default level, so a level without `w:ind` has
    // none.
    l.indent_left = 0;
    l.hanging = 0;
    if (const XmlElement* ppr = xml_find_child(lvl, "w:pPr")) {
        if (const XmlElement* ind = xml_find_child(*ppr, "w:ind")) {
            if (auto v = xml_attr_length(*ind, "w:start")) l.indent_left = *v;
            else if (auto left = xml_attr_length(*ind, "w:left")) l.indent_left = *left;
            // One signed field holds both forms: a hanging indent of 18 is stored as 18, a
            // first-line indent of 18 as -18. `w:firstLine` counts only when `w:hanging` gives no
            // length.
            if (auto h = xml_attr_length(*ind, "w:hanging")) l.hanging = *h;
            else if (auto f = xml_attr_length(*ind, "w:firstLine")) l.hanging = -*f;
        }
        if (const XmlElement* tabs = xml_find_child(*ppr, "w:tabs"))
            for (const XmlNode& n : tabs->children)
                if (const XmlElement* t = n.element(); t && t->name == "w:tab")
                    if (const auto tab = read_tab_stop(*t); tab && tab->align != doc::TabAlign::Clear) {
                        l.tab_pos = tab->pos;
                        break;
                    }
    }
    if (const XmlElement* rpr = xml_find_child(lvl, "w:rPr")) l.run_props = read_run_properties(ctx, *rpr);
    return l;
}

doc::AbstractNum read_abstract(const ThemeContext& ctx, const XmlElement& e, uint32_t id) {
    doc::AbstractNum a;
    a.id = id;
    if (const auto v = xml_child_val(e, "w:name")) a.name = std::string(*v);
    if (const auto v = xml_child_val(e, "w:nsid")) a.nsid = std::string(*v);
    if (const auto v = xml_child_val(e, "w:tmpl")) a.tmpl = std::string(*v);
    if (const auto v = xml_child_val(e, "w:multiLevelType")) a.multi_level_type = std::string(*v);
    // Levels are gathered by index first, because the markup may list them out of order or with
    // gaps.
    std::array<std::optional<doc::ListLevel>, kMaxLevels> levels;
    size_t count = 0;
    for (const XmlNode& n : e.children) {
        const XmlElement* lvl = n.element();
        if (!lvl || lvl->name != "w:lvl") continue;
        const auto ilvl = u32_attr(*lvl, "w:ilvl");
        // The first definition of a level wins; a repeated or out-of-range one is skipped.
        if (!ilvl || *ilvl >= kMaxLevels || levels[*ilvl]) continue;
        levels[*ilvl] = read_level(ctx, *lvl);
        count = std::max<size_t>(count, *ilvl + 1);
    }
    // Fills gaps so that position in the vector equals level index. With only levels 0 and 2
    // given, count is 3 and level 1 becomes a default level.
    for (size_t i = 0; i < count; ++i) a.levels.push_back(levels[i] ? std::move(*levels[i]) : doc::default_list_level());
    return a;
}

// Overrides are kept in document order with their level index and are not merged into the abstract
// definition here. Repeated overrides of one level are all kept.
doc::NumInstance read_num(const ThemeContext& ctx, const XmlElement& e, uint32_t id, uint32_t abstract_id) {
    doc::NumInstance num;
    num.id = id;
    num.abstract_id = abstract_id;
    for (const XmlNode& n : e.children) {
        const XmlElement* o = n.element();
        if (!o || o->name != "w:lvlOverride") continue;
        const auto ilvl = u32_attr(*o, "w:ilvl");
        if (!ilvl || *ilvl >= kMaxLevels) continue;
        const auto level = static_cast<uint8_t>(*ilvl);
        // One override may carry both a new start and a whole level; each goes to its own list.
        if (const auto start = u32_val(*o, "w:startOverride")) num.start_overrides.push_back({level, *start});
        if (const XmlElement* lvl = xml_find_child(*o, "w:lvl")) num.level_overrides.push_back({level, read_level(ctx, *lvl)});
    }
    return num;
}

}  // namespace

// Entries without a usable id are dropped silently. An instance also needs an abstract id, but
// whether a definition with that id exists is not checked.
doc::WordNumbering read_numbering_root(const ThemeContext& ctx, const XmlElement& root) {
    doc::WordNumbering out;
    for (const XmlNode& n : root.children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        if (e->name == "w:abstractNum") {
            if (const auto id = u32_attr(*e, "w:abstractNumId")) out.abstract_nums.push_back(read_abstract(ctx, *e, *id));
        } else if (e->name == "w:num") {
            const auto id = u32_attr(*e, "w:numId");
            const auto abstract_id = u32_val(*e, "w:abstractNumId");
            if (id && abstract_id) out.nums.push_back(read_num(ctx, *e, *id, *abstract_id));
        }
    }
    return out;
}

void read_numbering(ReadState& state, doc::WordDocument& doc) {
    const Relationship* rel = find_relationship_of_kind(state.main_rels, "numbering");
    if (!rel) return;
    // Recorded before the part is read, so it counts as modelled even when reading it fails below.
    state.modelled_parts.insert(rel->target);
    const auto root = read_part_root(state, rel->target);
    if (!root) return;
    if (root->name != "w:numbering") {
        state.warn(rel->target + ": not a numbering part: " + root->name.str());
        return;
    }
    // This assignment replaces the whole numbering record, so it has to come before the picture
    // bullets are added to it.
    doc.numbering = read_numbering_root(state.theme, *root);
    // Picture bullets keep their markup and the image parts it names.
    const auto rels = read_relationships(state.parts, rel->target, state.sink());
    for (const XmlNode& n : root->children) {
        const XmlElement* e = n.element();
        if (!e || e->name != "w:numPicBullet") continue;
        const auto id = u32_attr(*e, "w:numPicBulletId");
        // The first bullet with an id wins. Testing for duplicates before the limit means a
        // repeated id does not set off the warning.
        if (!id || doc.numbering.pic_bullets.contains(*id)) continue;
        if (doc.numbering.pic_bullets.size() >= kMaxPictureBullets) {
            state.warn("picture bullets past the first 1024 left out");
            break;
        }
        doc::Embedded kept = embedded_markup(*e, rels);
        // External references have no part in the package to keep. This loop has to run before
        // `kept` is moved into the map.
        for (const auto& r : kept.refs)
            if (!r.external) keep_part(state, doc, r.target);
        doc.numbering.pic_bullets.emplace(*id, doc::Shared<doc::Embedded>(std::move(kept)));
    }
}

}  // namespace tressel::docx
