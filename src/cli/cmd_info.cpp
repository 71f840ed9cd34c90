// info: a plain-text report of one document.
#include <iterator>

#include "base/number_format.h"
#include "base/numeric.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/reports.h"
#include "document_core/document_loading.h"

namespace drel::cli {

namespace {

using fmt::format_to;

std::string_view yes_no(bool v) { return v ? "예" : "아니오"; }
std::string_view true_false(bool v) { return v ? "true" : "false"; }

// Indexed by position in font_faces. A font list past the seventh has no label here, and
// info_report stops before it.
constexpr std::string_view kLanguageNames[] = {"한글", "영어", "한자", "일어", "기타", "기호", "사용자"};

std::string_view bin_data_type_label(model::BinDataType t) {
    switch (t) {
        case model::BinDataType::Link: return "Link";
        case model::BinDataType::Embedding: return "Embedding";
        case model::BinDataType::Storage: return "Storage";
    }
    // Reached only when the value matches no enumerator, which a cast from a stored number can
    // produce; such an entry is labelled like a link.
    return "Link";
}

std::string_view page_break_label(model::TablePageBreak b) {
    switch (b) {
        case model::TablePageBreak::None: return "나누지 않음";
        case model::TablePageBreak::CellBreak: return "셀 단위 나눔";
        case model::TablePageBreak::RowBreak: return "나눔(행 단위)";
    }
    return "나누지 않음";
}

// Appends one formatted line straight to the report. The format string is checked against the
// arguments at compile time, so it has to be a constant.
template <class... A>
void line(std::string& o, fmt::format_string<A...> f, A&&... a) {
    format_to(std::back_inserter(o), f, std::forward<A>(a)...);
    o.push_back('\n');
}

// Running numbers for one report. Tables are counted only when they sit directly in a section
// paragraph, while pictures are also counted inside table cells, so picture numbers never repeat
// within a report.
struct Counters {
    uint32_t tables = 0;
    uint32_t pictures = 0;
};

void picture_line(std::string& o, Counters& n, const std::string& where, const model::Picture& pic) {
    ++n.pictures;
    line(o, "그림{} [{}]: bin_data_id={}, size={}×{}", n.pictures, where, pic.bin_data_id, pic.common.width,
         pic.common.height);
}

// Pictures of a table's cells, nested tables included, in document order.
void walk_table_pictures(std::string& o, Counters& n, const model::HwpTable& root, const std::string& root_where) {
    // One level of the descent: a table, its place text and the next control to look at. The
    // explicit stack puts deep nesting on the heap instead of the call stack.
    struct Frame {
        const model::HwpTable* table;
        std::string where;
        size_t cell = 0, para = 0, control = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, root_where});
    while (!stack.empty()) {
        // Fetched anew on each pass, because pushing a frame can reallocate the vector and leave
        // an older reference dangling.
        Frame& f = stack.back();
        if (f.cell >= f.table->cells.size()) {
            stack.pop_back();
            continue;
        }
        const auto& paras = f.table->cells[f.cell].paragraphs;
        if (f.para >= paras.size()) {
            ++f.cell;
            // Both inner positions start over with the new cell; a stale paragraph index would
            // skip the beginning of it.
            f.para = f.control = 0;
            continue;
        }
        const auto& controls = paras[f.para].controls;
        if (f.control >= controls.size()) {
            ++f.para;
            f.control = 0;
            continue;
        }
        // The index moves on before any descent, so when a nested table's frame is popped its
        // parent resumes at the following control rather than entering the same table again.
        const model::Control& c = controls[f.control++];
        // Indexes count from zero and each level extends its parent's text: a picture in cell 2 of
        // a table at 구역0:문단3 is placed at "구역0:문단3→셀2:문단0", and a table nested there adds another
        // "→셀…" part.
        std::string where = fmt::format("{}→셀{}:문단{}", f.where, f.cell, f.para);
        if (const auto* pic = c.picture()) {
            picture_line(o, n, where, *pic);
        } else if (const auto* t = c.table()) {
            // After this push f must not be used again in this pass.
            stack.push_back({t, std::move(where)});
        }
    }
}

// Writes one line for the shape and, for a group, one for each direct child. A group inside a
// group gets its own child line, but its children are not listed.
void shape_lines(std::string& o, const std::string& where, const model::ShapeObject& shape) {
    const auto& common = shape.common();
    std::string border;
    if (shape.kind() == model::ShapeKind::Line || shape.kind() == model::ShapeKind::Rectangle) {
        const auto& l = shape.drawing()->line;
        // The width of 10 includes the "0x" prefix, so a value of 255 prints as 0x000000ff.
        border = fmt::format(", border(color={:#010x}, width={}, attr={:#010x})", l.color, l.width, l.attr);
    }
    line(o, "도형 [{}]: {}, size={}×{}, treat_as_char={}{}", where, model::shape_display_name(shape.kind()),
         common.width, common.height, true_false(common.treat_as_char), border);
    if (const auto* g = shape.get_if<model::GroupShape>()) {
        for (size_t k = 0; k < g->children.size(); ++k) {
            const auto& child = g->children[k];
            const auto& comp = child.component();
            // The matrix diagonal gives the scale, and c and f the offset. An original width of
            // 1000 with a = 0.5 is shown as eff=500; any rotation or shear is left out of that
            // figure. The product is a double, and a plain cast of one outside the int32_t range
            // would be undefined, hence the saturating cast.
            const double sx = comp.matrix.a, sy = comp.matrix.e;
            line(o, "  자식[{}]: {}, orig={}×{}, scale=({},{}), eff={}×{} at ({},{})", k,
                 model::shape_display_name(child.kind()), comp.org_width, comp.org_height, base::format_fixed(sx, 3),
                 base::format_fixed(sy, 3), base::saturating_cast<int32_t>(double(comp.org_width) * sx),
                 base::saturating_cast<int32_t>(double(comp.org_height) * sy), base::format_f64(comp.matrix.c),
                 base::format_f64(comp.matrix.f));
        }
    }
}

}  // namespace

// Builds the whole report as one string and prints nothing itself. Document-wide facts come first,
// then fonts, styles and binary data, and last a walk over the controls of each section paragraph.
std::string info_report(std::string_view path, size_t file_size, const core::DocumentCore& core) {
    const model::HwpDocument& doc = core.document;
    std::string o;
    line(o, "파일: {}", path);
    line(o, "크기: {} bytes", file_size);
    const auto& v = doc.header.version;
    line(o, "버전: {}.{}.{}.{}", v.major, v.minor, v.build, v.revision);
    line(o, "압축: {}", yes_no(doc.header.compressed));
    line(o, "암호화: {}", yes_no(doc.header.encrypted));
    line(o, "구역 수: {}", doc.sections.size());
    line(o, "페이지 수: {}", core::page_count(core));
    for (const auto& loss : doc.read_losses) line(o, "읽지 못한 부분: {}", read_loss_text(loss));
    for (size_t s = 0; s < doc.sections.size(); ++s) {
        const auto& sd = doc.sections[s].section_def;
        const auto& pd = sd.page_def;
        line(o, "구역{} 용지: {}×{} HWPUNIT, 방향={} (여백: 좌{} 우{} 상{} 하{})", s, pd.width, pd.height,
             pd.landscape ? "가로" : "세로", pd.margin_left, pd.margin_right, pd.margin_top, pd.margin_bottom);
        line(o, "  머리말여백={} 꼬리말여백={} 제본여백={}", pd.margin_header, pd.margin_footer, pd.margin_gutter);
        if (sd.hide_empty_line) line(o, "  빈 줄 감추기: 활성");
    }
    const auto& faces = doc.doc_info.font_faces;
    for (size_t lang = 0; lang < faces.size() && lang < std::size(kLanguageNames); ++lang) {
        // A language without fonts gets no line at all, rather than an empty one.
        if (faces[lang].empty()) continue;
        std::string names;
        for (const auto& f : faces[lang]) {
            if (!names.empty()) names += ", ";
            names += f.name;
        }
        line(o, "폰트({}): {}", kLanguageNames[lang], names);
    }
    if (!doc.doc_info.styles.empty()) {
        std::string names;
        for (const auto& st : doc.doc_info.styles) {
            if (!names.empty()) names += ", ";
            names += st.name;
        }
        line(o, "스타일: {}", names);
    }
    // Counts only paragraphs directly in sections; those inside table cells are not added.
    size_t total = 0;
    for (const auto& sec : doc.sections) total += sec.paragraphs.size();
    line(o, "총 문단 수: {}", total);
    if (!doc.doc_info.bin_data_list.empty()) {
        line(o, "BinData:");
        for (size_t i = 0; i < doc.doc_info.bin_data_list.size(); ++i) {
            const auto& e = doc.doc_info.bin_data_list[i];
            // Looked up by the entry's own id, not by its list index i. An entry without content
            // is still listed, with 0 bytes loaded.
            const model::BinDataContent* content = doc.find_bin_data(e.id);
            line(o, "  [{}] {} (ID: {}, ext: {}, loaded: {} bytes)", i, bin_data_type_label(e.data_type), e.id,
                 e.extension ? *e.extension : std::string("?"), content ? content->bin_data_size() : 0);
        }
    }
    Counters n;
    for (size_t s = 0; s < doc.sections.size(); ++s) {
        const auto& paras = doc.sections[s].paragraphs;
        for (size_t p = 0; p < paras.size(); ++p) {
            const std::string where = fmt::format("구역{}:문단{}", s, p);
            for (const auto& c : paras[p].controls) {
                if (const auto* t = c.table()) {
                    ++n.tables;
                    line(o, "표{} [{}]: {}행×{}열, 셀 {}개, 쪽나눔={} (attr=0x{:08x}), 제목반복={}", n.tables, where,
                         t->rows, t->cols, t->cells.size(), page_break_label(t->page_break), t->attr,
                         true_false(t->repeat_header));
                    // Runs right after the table's own line, so its pictures take their numbers
                    // before any control that follows the table. Nested tables get no line of
                    // their own; they show up only in the place text of their pictures.
                    walk_table_pictures(o, n, *t, where);
                } else if (const auto* sh = c.shape()) {
                    shape_lines(o, where, *sh);
                } else if (const auto* pic = c.picture()) {
                    picture_line(o, n, where, *pic);
                }
            }
        }
    }
    return o;
}

int cmd_info(Args args) {
    if (args.empty()) {
        err("오류: HWP 파일 경로를 지정해주세요.\n");
        return kUsageError;
    }
    const std::string& path = args[0];
    auto bytes = read_shared_file(path_from_arg(path));
    if (!bytes) {
        errln("오류: 파일을 읽을 수 없습니다 - {}: {}", path, bytes.error());
        return 1;
    }
    // Taken before the bytes are moved into the loader on the next line, after which they can no
    // longer be asked for their size.
    const size_t size = bytes->bytes().size();
    auto core = core::document_from_bytes(std::move(*bytes));
    if (!core) {
        errln("오류: HWP 파싱 실패 - {}", core::to_string(core.error()));
        return 1;
    }
    report_read_losses(core->document);
    out(info_report(path, size, *core));
    // Has to come after the report, which still reads the core. Handing the model over instead of
    // letting it go out of scope avoids tearing it down just before the process ends.
    keep_until_exit(std::move(*core));
    return 0;
}

}  // namespace drel::cli
