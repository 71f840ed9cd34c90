/*
 * Takes equation trees apart, move-assigns and simplifies their nodes, measures their depth and
 * names their enumerators. A node owns its children in three ways, through the pointers a, b and
 * c, the list items and the rows of grid, and code that walks a whole tree has to visit them all.
 * Release and depth measurement keep their pending work in vectors instead of recursing, so deep
 * nesting does not use up the call stack.
 */
#include "renderer/equation/ast.h"

#include <algorithm>
#include <utility>

namespace drel::equation {

namespace {

bool has_children(const EqNode& n) { return n.a || n.b || n.c || !n.items.empty() || !n.grid.empty(); }

// Hands n's children over to the two stacks by their owning handles (a
// pointer or a whole vector each, no node moved), leaving n childless.
void detach_children(EqNode& n, std::vector<EqChild>& ptrs, std::vector<std::vector<EqNode>>& lists) {
    for (EqChild* slot : {&n.a, &n.b, &n.c})
        if (*slot) ptrs.push_back(std::move(*slot));
    if (!n.items.empty()) lists.push_back(std::move(n.items));
    n.items.clear();
    // The emptied rows have to go as well: has_children looks only at whether grid itself is
    // empty.
    for (auto& row : n.grid)
        if (!row.empty()) lists.push_back(std::move(row));
    n.grid.clear();
}

// Lets release return without building its stacks for leaves and for nodes whose children are all
// leaves.
bool has_grandchildren(const EqNode& n) {
    for (const EqChild* slot : {&n.a, &n.b, &n.c})
        if (*slot && has_children(**slot)) return true;
    for (const EqNode& i : n.items)
        if (has_children(i)) return true;
    for (const auto& row : n.grid)
        for (const EqNode& i : row)
            if (has_children(i)) return true;
    return false;
}

}  // namespace

void EqNode::release() noexcept {
    // Children that are leaves are released by the members' own destructors.
    if (!has_grandchildren(*this)) return;
    // Every node is emptied before it is destroyed, so no destructor below
    // recurses, however deep the tree.
    std::vector<EqChild> ptrs;
    std::vector<std::vector<EqNode>> lists;
    detach_children(*this, ptrs, lists);
    while (!ptrs.empty() || !lists.empty()) {
        if (!ptrs.empty()) {
            // The handle is taken off the stack first, because detach_children pushes onto the
            // same vector. The node dies at the end of this pass, childless by then.
            EqChild n = std::move(ptrs.back());
            ptrs.pop_back();
            detach_children(*n, ptrs, lists);
            continue;
        }
        std::vector<EqNode> list = std::move(lists.back());
        lists.pop_back();
        // The nodes of a list are destroyed together when `list` goes out of scope, so each one is
        // emptied before that.
        for (EqNode& n : list) detach_children(n, ptrs, lists);
    }
}

EqNode& EqNode::operator=(EqNode&& o) noexcept {
    // Without this return, `old` would take the contents and the node would then be assigned its
    // own emptied members.
    if (this == &o) return *this;
    // The old contents live until the end of this call, so `o` may be one of
    // this node's own descendants.
    EqNode old(std::move(*this));
    // Members are carried over one by one, so a field added to EqNode must be added here too, or
    // assignment loses it.
    kind = o.kind;
    style = o.style;
    flag = o.flag;
    r = o.r;
    g = o.g;
    bl = o.bl;
    levels = o.levels;
    text = std::move(o.text);
    text2 = std::move(o.text2);
    a = std::move(o.a);
    b = std::move(o.b);
    c = std::move(o.c);
    items = std::move(o.items);
    grid = std::move(o.grid);
    return *this;
}

// Works from the innermost rows outward and descends through rows only: a row inside a fraction,
// for example, is left as it is.
void simplify_row_in_place(EqNode& node) {
    if (node.kind != EqKind::Row) return;
    uint16_t levels = node.levels;
    size_t live = 0;
    for (EqNode& child : node.items) {
        // Children come first, since a nested row may collapse to Empty and must then not be
        // counted as live.
        simplify_row_in_place(child);
        levels = std::max(levels, child.levels);
        if (!child.is_empty()) ++live;
    }
    // A row with nothing live becomes an Empty node, and a row with one live child is replaced by
    // that child.
    if (live <= 1) {
        EqNode only(EqKind::Empty);
        for (EqNode& child : node.items)
            if (!child.is_empty()) only = std::move(child);
        // The survivor keeps the highest level found: a row at 2 around a child at 1 leaves the
        // child at 2.
        only.levels = std::max(only.levels, levels);
        // `only` was moved out beforehand because this assignment discards the items it came from.
        node = std::move(only);
        return;
    }
    // Children that stay keep their places; only a row with empty children
    // is rebuilt without them.
    if (live != node.items.size()) {
        std::vector<EqNode> kept;
        kept.reserve(live);
        for (EqNode& child : node.items)
            if (!child.is_empty()) kept.push_back(std::move(child));
        node.items = std::move(kept);
    }
    node.levels = levels;
}

EqNode simplify_row(EqNode node) {
    simplify_row_in_place(node);
    return node;
}

const char* eq_kind_name(EqKind k) {
    // Names are looked up by the enumerator's value, so their order must follow the enum's, and a
    // new kind needs its name at the matching place. The same holds for the tables below.
    static constexpr const char* kNames[] = {
        "Row",      "Text",    "Number",  "Symbol",  "MathSymbol", "Function",   "Fraction", "Atop",      "Sqrt",
        "Superscript", "Subscript", "SubSup", "BigOp", "Limit",   "Matrix",     "Cases",    "Pile",      "EqAlign",
        "Rel",      "Paren",   "Decoration", "FontStyle", "Color", "Space",     "Newline",  "Quoted",    "Empty"};
    return kNames[static_cast<size_t>(k)];
}

const char* decoration_kind_name(DecorationKind k) {
    static constexpr const char* kNames[] = {"Hat", "Check", "Tilde", "Acute", "Grave", "Dot", "DDot", "Bar",
                                             "Vec", "Dyad", "Under", "Arch", "Underline", "Overline",
                                             "StrikeThrough"};
    return kNames[static_cast<size_t>(k)];
}

const char* font_style_kind_name(FontStyleKind k) {
    static constexpr const char* kNames[] = {"Roman", "Italic", "Bold"};
    return kNames[static_cast<size_t>(k)];
}

const char* matrix_style_name(MatrixStyle s) {
    static constexpr const char* kNames[] = {"Plain", "Paren", "Bracket", "Vert"};
    return kNames[static_cast<size_t>(s)];
}

const char* pile_align_name(PileAlign a) {
    static constexpr const char* kNames[] = {"Center", "Left", "Right"};
    return kNames[static_cast<size_t>(a)];
}

const char* space_kind_name(SpaceKind s) {
    static constexpr const char* kNames[] = {"Normal", "Thin", "Tab"};
    return kNames[static_cast<size_t>(s)];
}

// A node without children has depth 1, and a row holding one text has depth 2. Grid cells lie one
// level below their node; the grid's rows add no level.
size_t eq_tree_depth(const EqNode& node) {
    size_t deepest = 0;
    std::vector<std::pair<const EqNode*, size_t>> stack{{&node, 1}};
    while (!stack.empty()) {
        auto [n, d] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, d);
        for (const EqChild* slot : {&n->a, &n->b, &n->c})
            if (*slot) stack.emplace_back(slot->get(), d + 1);
        for (const EqNode& i : n->items) stack.emplace_back(&i, d + 1);
        for (const auto& row : n->grid)
            for (const EqNode& i : row) stack.emplace_back(&i, d + 1);
    }
    return deepest;
}

}  // namespace drel::equation
