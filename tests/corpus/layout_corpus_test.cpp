// Page layout over the real documents: every page of every file builds a
// render tree; a page built again after another page gives the same tree;
// on text-only documents the lines stand where the stored layout put them.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <tuple>

#include <fmt/format.h>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "model/walk.h"
#include "platform/zip_reader.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/pagination/control_position.h"

namespace drel::testing {
namespace {

std::expected<core::DocumentCore, std::string> load(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return std::unexpected(core::to_string(core.error()));
    return std::move(*core);
}

uint32_t pages_of(const core::DocumentCore& core) {
    uint64_t n = 0;
    for (const auto& r : core.pagination) n += r.pages.size();
    return static_cast<uint32_t>(n);
}

TEST(LayoutCorpus, EveryPageBuildsATree) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";  // files the readers refuse are the readers' business
        const uint32_t n = pages_of(*core);
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*core, i, false);
            if (!tree) return fmt::format("page {}: {}", i, core::to_string(tree.error()));
            if (!tree->root.is(layout::RenderNodeKind::Page)) return fmt::format("page {}: root is not a Page", i);
            auto layers = core::build_page_layers(*core, i);
            if (!layers) return fmt::format("page {} (layers): {}", i, core::to_string(layers.error()));
        }
        auto beyond = core::build_page_tree(*core, n, false);
        if (beyond) return fmt::format("page {} beyond the document was built", n);
        pages += n;
        return "";
    });
    std::printf("layout corpus: %zu pages built\n", pages);
}

TEST(LayoutCorpus, RubyControlsShowBothTheirTexts) {
    DREL_REQUIRE_CORPUS();
    size_t rubies = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        std::vector<std::string> wanted;
        for (const auto& section : core->document.sections)
            for (const auto& p : section.paragraphs)
                for (const auto& c : p.controls)
                    if (const auto* d = c.dutmal()) {
                        if (!d->main_text.empty()) wanted.push_back(d->main_text);
                        if (!d->sub_text.empty()) wanted.push_back(d->sub_text);
                    }
        if (wanted.empty()) return "";
        std::multiset<std::string> drawn;
        const uint32_t n = pages_of(*core);
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*core, i, false);
            if (!tree) return fmt::format("page {}: {}", i, core::to_string(tree.error()));
            for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextRun))
                drawn.insert(node->as<layout::TextRunNode>()->text);
        }
        for (const auto& text : wanted) {
            auto it = drawn.find(text);
            if (it == drawn.end()) return fmt::format("ruby text {:?} is drawn on no page", text);
            drawn.erase(it);
            ++rubies;
        }
        return "";
    });
    std::printf("ruby texts drawn: %zu\n", rubies);
}

// The words of a paragraph list's own text (maximal runs of drawn, non-space characters).
void add_words(const std::vector<model::HwpParagraph>& paragraphs, std::vector<std::string>& words) {
    for (const auto& p : paragraphs) {
        std::string word;
        for (size_t at = 0; at <= p.text.size();) {
            char32_t c = U' ';
            if (at < p.text.size()) c = base::decode_utf8(p.text, at);
            else ++at;
            if (layout::is_visible_non_space(c)) {
                base::append_utf8(word, c);
            } else if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        }
    }
}

std::string without_spaces(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const char32_t c = base::decode_utf8(text, at);
        if (layout::is_visible_non_space(c)) base::append_utf8(out, c);
    }
    return out;
}

// Words of the captions of tables and pictures standing in body table cells, at any depth.
void nested_caption_words(const std::vector<model::HwpParagraph>& paragraphs, size_t depth,
                          std::vector<std::string>& words) {
    if (depth > 32) return;
    for (const auto& p : paragraphs)
        for (const auto& c : p.controls) {
            const model::Caption* caption = nullptr;
            if (const auto* t = c.table()) {
                caption = t->caption ? &*t->caption : nullptr;
                for (const auto& cell : t->cells) nested_caption_words(cell.paragraphs, depth + 1, words);
            } else if (const auto* pic = c.picture()) {
                caption = pic->caption ? &*pic->caption : nullptr;
            }
            if (caption && depth > 0) add_words(caption->paragraphs, words);
        }
}

TEST(LayoutCorpus, CaptionsOfObjectsInTableCellsAreDrawn) {
    DREL_REQUIRE_CORPUS();
    size_t checked = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        std::vector<std::string> words;
        for (const auto& section : core->document.sections) nested_caption_words(section.paragraphs, 0, words);
        if (words.empty()) return "";
        // Runs of caption lists standing in a cell: their path goes through a cell and ends in a caption slot.
        std::string drawn;
        const uint32_t n = pages_of(*core);
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*core, i, false);
            if (!tree) return fmt::format("page {}: {}", i, core::to_string(tree.error()));
            for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextRun)) {
                const auto* run = node->as<layout::TextRunNode>();
                const auto& entries = run->cell_path.entries;
                if (entries && entries->size() >= 2 && entries->back().cell_index == 0xFFFE)
                    drawn += without_spaces(run->text);
            }
        }
        for (const auto& w : words) {
            const size_t at = drawn.find(w);
            if (at == std::string::npos) return fmt::format("caption word {:?} is drawn on no page", w);
            drawn.erase(at, w.size());
            ++checked;
        }
        return "";
    });
    std::printf("caption words of objects in cells drawn: %zu\n", checked);
}

// Where a page's header or footer control stands, resolved.
const model::HeaderFooter* furniture(const model::Section& section, const text::HeaderFooterRef& ref) {
    if (ref.para_index >= section.paragraphs.size()) return nullptr;
    const model::HwpParagraph* p = &section.paragraphs[ref.para_index];
    for (const auto& step : ref.cell_path) {
        if (step.control_index >= p->controls.size()) return nullptr;
        const auto* t = p->controls[step.control_index].table();
        if (!t || step.cell_index >= t->cells.size()) return nullptr;
        const auto& cell = t->cells[step.cell_index];
        if (step.para_index >= cell.paragraphs.size()) return nullptr;
        p = &cell.paragraphs[step.para_index];
    }
    if (ref.control_index >= p->controls.size()) return nullptr;
    return p->controls[ref.control_index].header_footer();
}

// Every word of a header's or footer's own paragraphs shows in the page's
// Header or Footer node, wherever the control stands (a table cell too) and
// whatever the paragraph holds beside its text.
TEST(LayoutCorpus, HeaderAndFooterTextIsDrawn) {
    DREL_REQUIRE_CORPUS();
    size_t pages_checked = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size(); ++s)
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t index = global++;
                if (s >= core->document.sections.size()) continue;
                std::optional<layout::RenderTree> tree;
                for (const bool header : {true, false}) {
                    const auto& ref = header ? page.header : page.footer;
                    if (!ref || (page.page_hide && (header ? page.page_hide->hide_header : page.page_hide->hide_footer)))
                        continue;
                    const model::HeaderFooter* hf = furniture(core->document.sections[s], *ref);
                    if (!hf) continue;
                    std::vector<std::string> words;
                    add_words(hf->paragraphs, words);
                    if (words.empty()) continue;
                    if (!tree) {
                        auto built = core::build_page_tree(*core, index, false);
                        if (!built) return fmt::format("page {}: {}", index, core::to_string(built.error()));
                        tree = std::move(*built);
                    }
                    std::string drawn;
                    const auto kind = header ? layout::RenderNodeKind::Header : layout::RenderNodeKind::Footer;
                    for (const auto& child : tree->root.children)
                        if (child.kind() == kind)
                            for (const auto* n : layout::find_render_nodes(child, layout::RenderNodeKind::TextRun))
                                drawn += without_spaces(n->as<layout::TextRunNode>()->text);
                    for (const auto& w : words)
                        if (drawn.find(w) == std::string::npos)
                            return fmt::format("page {}: {} word {:?} is not drawn", index, header ? "header" : "footer", w);
                    ++pages_checked;
                }
            }
        return "";
    });
    std::printf("header and footer texts checked: %zu\n", pages_checked);
}

TEST(LayoutCorpus, APageBuiltAgainAfterAnotherIsTheSame) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        const uint32_t n = pages_of(*core);
        if (n == 0) return "";
        // Page 5 then 2 then 5 (or the last and first pages of shorter files).
        const uint32_t a = std::min<uint32_t>(4, n - 1), b = std::min<uint32_t>(1, n - 1);
        auto first = core::build_page_tree(*core, a, false);
        auto other = core::build_page_tree(*core, b, false);
        auto again = core::build_page_tree(*core, a, false);
        if (!first || !other || !again) return "a page failed to build";
        if (layout::dump_render_tree(*first) != layout::dump_render_tree(*again))
            return fmt::format("page {} differs after building page {}", a + 1, b + 1);
        return "";
    });
}

// Every page built alone, in a freshly loaded document, is the page of a full
// render in page order (numbering and other carried state replayed).
TEST(LayoutCorpus, EveryPageBuiltAloneMatchesTheFullRender) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        auto full = load(path);
        if (!full) return "";
        const uint32_t n = pages_of(*full);
        std::vector<std::string> in_order;
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*full, i, false);
            if (!tree) return fmt::format("page {} failed in order", i + 1);
            in_order.push_back(layout::dump_render_tree(*tree));
        }
        std::string failures;
        for (uint32_t i = 0; i < n; ++i) {
            auto alone = load(path);
            if (!alone) return "second load failed";
            auto tree = core::build_page_tree(*alone, i, false);
            if (!tree) return fmt::format("page {} failed alone", i + 1);
            if (layout::dump_render_tree(*tree) != in_order[i]) failures += fmt::format("page {} differs; ", i + 1);
        }
        pages += n;
        return failures;
    });
    std::printf("pages built alone and in order: %zu\n", pages);
}

// Documents whose body holds text only (no tables, objects or notes).
bool text_only(const model::HwpDocument& doc) {
    using K = model::ControlKind;
    for (const auto& s : doc.sections)
        for (const auto& p : s.paragraphs)
            for (const auto& c : p.controls) switch (c.kind()) {
                    case K::SectionDef: case K::ColumnDef: case K::Header: case K::Footer: case K::AutoNumber:
                    case K::NewNumber: case K::PageNumberPos: case K::PageHide: case K::Bookmark: case K::Field:
                        break;
                    default:
                        return false;
                }
    return !doc.sections.empty();
}

// The stored lines of each paragraph of a page in the order its pieces draw
// them: a paragraph's pieces need not follow each other (a table set on a
// line of its own between two pieces takes that line).
std::map<uint64_t, std::vector<size_t>> lines_in_drawn_order(const text::PageContent& page,
                                                             const std::vector<model::HwpParagraph>& paragraphs) {
    std::map<uint64_t, std::vector<size_t>> out;
    for (const auto& col : page.columns)
        for (const auto& item : col.items) {
            size_t from = 0, to = 0;
            if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>()) {
                from = pp->start_line;
                to = pp->end_line;
            } else if (item.get_if<text::PageItem::FullParagraph>() && item.para_index() < paragraphs.size()) {
                to = paragraphs[item.para_index()].line_segs.size();
            }
            for (size_t l = from; l < to; ++l) out[item.para_index()].push_back(l);
        }
    return out;
}

// The stored line the nth line a paragraph draws on a page stands for: lines
// past its pieces' (a paragraph whose text its table item draws) go on from
// the last one.
size_t stored_line_of(const std::map<uint64_t, std::vector<size_t>>& pieces, uint64_t para, size_t nth) {
    const auto it = pieces.find(para);
    if (it == pieces.end() || it->second.empty()) return nth;
    if (nth < it->second.size()) return it->second[nth];
    return it->second.back() + 1 + (nth - it->second.size());
}

TEST(LayoutCorpus, TextLinesStandAtTheirStoredPositions) {
    DREL_REQUIRE_CORPUS();
    size_t files = 0, lines = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core || !text_only(core->document)) return "";
        const uint32_t n = pages_of(*core);
        if (n < 2) return "";
        ++files;
        std::string failures;
        size_t bad = 0;
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size(); ++s) {
            const auto& paragraphs = core->document.sections[s].paragraphs;
            for (const auto& page : core->pagination[s].pages) {
                auto tree = core::build_page_tree(*core, global++, false);
                if (!tree) return "page failed";
                const std::map<uint64_t, std::vector<size_t>> piece_lines = lines_in_drawn_order(page, paragraphs);
                std::map<uint64_t, size_t> drawn;
                for (const auto& body : tree->root.children) {
                    if (!body.is(layout::RenderNodeKind::Body)) continue;
                    for (const auto& column : body.children) {
                        const double top = column.bbox.y;
                        for (const auto& line : column.children) {
                            const auto* tl = line.as<layout::TextLineNode>();
                            if (!tl || !tl->para_index || *tl->para_index >= paragraphs.size()) continue;
                            const auto& para = paragraphs[*tl->para_index];
                            const size_t k = stored_line_of(piece_lines, *tl->para_index, drawn[*tl->para_index]++);
                            if (k >= para.line_segs.size()) continue;
                            const auto& seg = para.line_segs[k];
                            const double want = top + (seg.vertical_pos + seg.baseline_distance) * 96.0 / 7200.0;
                            const double got = line.bbox.y + tl->baseline;
                            ++lines;
                            if (std::abs(got - want) > 1.0 && bad++ < 3)
                                failures += fmt::format("page {} para {} line {}: baseline {:.1f}, stored {:.1f}; ",
                                                        global, *tl->para_index, k - 1, got, want);
                        }
                    }
                }
            }
        }
        return bad ? fmt::format("{} lines off: {}", bad, failures) : "";
    });
    std::printf("stored positions: %zu text-only files, %zu lines\n", files, lines);
}


// Every document: the share of body text lines that stand within 1 px of
// their stored positions, counted apart for lines with no table or object
// item before them in their column ("free") and for lines below one. The
// stored position is taken against the stored position of the column's first
// line; lines after the stored layout starts again (a stored page break the
// pagination did not follow, or no stored layout at all) are not counted.
// Set DREL_LAYOUT_FIGURES=1 to list the figures per file and the free lines off.
// Page backgrounds of HWPX documents, checked against the package's own XML
// read with regular expressions: the section's page border fill for both
// pages names a border fill of the header; when that border fill paints a
// picture, every page of the section carries the picture under its content,
// on the body for fillArea="PAGE" and on the whole paper otherwise.
TEST(LayoutCorpus, HwpxPageBorderFillPicturesLieUnderTheirPages) {
    DREL_REQUIRE_CORPUS();
    size_t pictured_pages = 0;
    expect_corpus_clean({"hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        auto core = load(path);
        if (!core) return "";
        auto archive = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(bytes));
        if (!archive) return "zip";
        auto header = archive->read("Contents/header.xml", 1u << 28);
        if (!header) return "";
        const std::string header_xml(header->begin(), header->end());
        std::string failures;
        uint32_t first_page = 0;
        for (size_t s = 0; s < core->document.sections.size() && s < core->pagination.size(); ++s) {
            const auto& pages = core->pagination[s].pages;
            const uint32_t section_first = first_page;
            first_page += static_cast<uint32_t>(pages.size());
            auto raw = archive->read(fmt::format("Contents/section{}.xml", s), 1u << 28);
            if (!raw) continue;
            const std::string xml(raw->begin(), raw->end());
            static const std::regex both_re(R"(<hp:pageBorderFill\b[^>]*\btype="BOTH"[^>]*>)");
            std::smatch m;
            if (!std::regex_search(xml, m, both_re)) continue;
            const std::string tag = m.str();
            std::smatch id_m, area_m;
            static const std::regex id_re(R"re(borderFillIDRef="(\d+)")re"), area_re(R"re(fillArea="([A-Z]+)")re");
            if (!std::regex_search(tag, id_m, id_re)) continue;
            const int id = std::stoi(id_m[1]);
            const auto& pbf = core->document.sections[s].section_def.page_border_fill;
            if (pbf.border_fill_id != id)
                failures += fmt::format("section {}: page border fill {} read as {}; ", s, id, pbf.border_fill_id);
            const bool body = std::regex_search(tag, area_m, area_re) && area_m[1] == "PAGE";
            const std::regex fill_re("<hh:borderFill id=\"" + std::to_string(id) + "\"[^>]*>([\\s\\S]*?)</hh:borderFill>");
            std::smatch fill_m;
            if (!std::regex_search(header_xml, fill_m, fill_re)) continue;
            if (fill_m[1].str().find("imgBrush") == std::string::npos) continue;
            for (size_t k = 0; k < pages.size(); ++k) {
                if (pages[k].section_index != s) continue;
                auto tree = core::build_page_tree(*core, section_first + static_cast<uint32_t>(k), false);
                if (!tree) return fmt::format("page {}: {}", section_first + k, core::to_string(tree.error()));
                const auto& kids = tree->root.children;
                const auto* bg = kids.empty() ? nullptr : kids.front().as<layout::PageBackgroundNode>();
                if (!bg || !bg->image || bg->image->empty()) {
                    failures += fmt::format("section {} page {}: no background picture; ", s, k);
                    continue;
                }
                const auto& areas = pages[k].areas;
                const layout::BoundingBox& b = kids.front().bbox;
                const bool on_body = std::abs(b.x - areas.body_area.x) < 0.01 && std::abs(b.y - areas.body_area.y) < 0.01 &&
                                     std::abs(b.width - areas.body_area.width) < 0.01;
                const bool on_paper = std::abs(b.x) < 0.01 && std::abs(b.y) < 0.01 &&
                                      std::abs(b.width - areas.page_width) < 0.01 &&
                                      std::abs(b.height - areas.page_height) < 0.01;
                if (body ? !on_body : !on_paper)
                    failures += fmt::format("section {} page {}: background at ({}, {}, {} x {}); ", s, k, b.x, b.y,
                                            b.width, b.height);
                ++pictured_pages;
            }
        }
        return failures;
    });
    std::printf("pages with a page border fill picture: %zu\n", pictured_pages);
    // The project plan template paints its navy sidebar this way on both of its pages.
    EXPECT_GE(pictured_pages, 2u);
}

TEST(LayoutCorpus, StoredPositionAgreementFigures) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_LAYOUT_FIGURES") != nullptr;
    size_t total[2] = {0, 0}, good[2] = {0, 0}, skipped_all = 0;
    run_corpus_check({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        size_t file_total[2] = {0, 0}, file_good[2] = {0, 0}, skipped = 0;
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size() && s < core->document.sections.size(); ++s) {
            const auto& paragraphs = core->document.sections[s].paragraphs;
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) continue;
                const std::map<uint64_t, std::vector<size_t>> piece_lines = lines_in_drawn_order(page, paragraphs);
                std::map<uint64_t, size_t> drawn;
                std::map<uint64_t, int> below_object;  // 0: no table or object item before the paragraph
                for (const auto& col : page.columns) {
                    int seen = 0;
                    for (const auto& item : col.items) {
                        if (!item.get_if<text::PageItem::PartialParagraph>() && !item.get_if<text::PageItem::FullParagraph>())
                            seen = 1;
                        below_object.emplace(item.para_index(), seen);
                    }
                }
                size_t ci = 0;
                for (const auto& body : tree->root.children) {
                    if (!body.is(layout::RenderNodeKind::Body)) continue;
                    for (const auto& column : body.children) {
                        const double top = column.bbox.y;
                        int32_t origin = 0;
                        if (ci < page.columns.size() && !page.columns[ci].items.empty()) {
                            const auto& first = page.columns[ci].items.front();
                            size_t l = 0;
                            if (const auto* pp = first.get_if<text::PageItem::PartialParagraph>()) l = pp->start_line;
                            const bool text_item = first.get_if<text::PageItem::PartialParagraph>() ||
                                                   first.get_if<text::PageItem::FullParagraph>();
                            if (text_item && first.para_index() < paragraphs.size() &&
                                l < paragraphs[first.para_index()].line_segs.size())
                                origin = paragraphs[first.para_index()].line_segs[l].vertical_pos;
                        }
                        ++ci;
                        bool first_line = true, restarted = false;
                        int32_t last_pos = origin;
                        for (const auto& line : column.children) {
                            const auto* tl = line.as<layout::TextLineNode>();
                            if (!tl || !tl->para_index || *tl->para_index >= paragraphs.size()) continue;
                            // Caption lines carry the table's cell path; they are not body lines.
                            if (!line.children.empty())
                                if (const auto* run = line.children.front().as<layout::TextRunNode>();
                                    run && run->cell_path.entries && !run->cell_path.entries->empty())
                                    continue;
                            const auto& para = paragraphs[*tl->para_index];
                            const size_t k = stored_line_of(piece_lines, *tl->para_index, drawn[*tl->para_index]++);
                            if (k >= para.line_segs.size()) continue;
                            const auto& seg = para.line_segs[k];
                            const bool was_first = first_line;
                            first_line = false;
                            if (!was_first && (restarted || seg.vertical_pos <= origin || seg.vertical_pos < last_pos)) {
                                restarted = true;
                                ++skipped;
                                continue;
                            }
                            last_pos = seg.vertical_pos;
                            const double want =
                                top + (double(seg.vertical_pos) - origin + seg.baseline_distance) * 96.0 / 7200.0;
                            const double got = line.bbox.y + tl->baseline;
                            const int cls = below_object[*tl->para_index];
                            ++file_total[cls];
                            if (std::abs(got - want) <= 1.0)
                                ++file_good[cls];
                            else if (verbose && (cls == 0 || std::getenv("DREL_LAYOUT_FIGURES_ALL")))
                                std::printf("  off: %s page %u para %zu line %zu: baseline %.1f, stored %.1f\n",
                                            path.filename().c_str(), page_index + 1, size_t(*tl->para_index), k - 1,
                                            got, want);
                        }
                    }
                }
            }
        }
        if (verbose)
            std::printf("%s: free %zu/%zu, below objects %zu/%zu, not counted %zu\n", path.filename().c_str(),
                        file_good[0], file_total[0], file_good[1], file_total[1], skipped);
        for (int c = 0; c < 2; ++c) total[c] += file_total[c], good[c] += file_good[c];
        skipped_all += skipped;
        return "";
    });
    std::printf("stored positions within 1 px: free lines %zu/%zu, lines below objects %zu/%zu (%zu not counted)\n",
                good[0], total[0], good[1], total[1], skipped_all);
    // Lines with nothing but text above them follow the stored layout.
    if (total[0] > 0) {
        EXPECT_GE(double(good[0]) / double(total[0]), 0.95);
    }
}


// ---- Whole stored line segments ----

enum SegmentClass {
    kFree,
    kBelowObjects,
    kBesideObjects,
    kInColumns,
    kInCells,
    kInTextBoxes,
    kInCaptions,
    kOnPage,
    kInHeadersFooters,
    kTableLines,
    kInFootnotes,
    kSegmentClasses
};
constexpr const char* kSegmentClassNames[kSegmentClasses] = {
    "free",       "below objects", "beside objects",        "columns", "cells", "text boxes",
    "captions",   "objects on the page", "headers and footers", "table lines", "footnotes"};

struct SegmentTally {
    size_t total[kSegmentClasses] = {};
    size_t good[kSegmentClasses] = {};
    size_t missing[kSegmentClasses] = {};
    // Lines not judged: drawn in a list their path does not name (a linked
    // text box after the chain's first); the
    // lines of paragraphs whose line is a table's; those of notes (but for
    // the footnotes judged), memos and master pages.
    size_t unnamed = 0, table_lines = 0, note_lines = 0, memo_lines = 0, master_lines = 0;
    void add(const SegmentTally& o) {
        for (int c = 0; c < kSegmentClasses; ++c)
            total[c] += o.total[c], good[c] += o.good[c], missing[c] += o.missing[c];
        unnamed += o.unnamed, table_lines += o.table_lines, note_lines += o.note_lines, memo_lines += o.memo_lines,
            master_lines += o.master_lines;
    }
};

double hwp_px(double v) { return v * 96.0 / 7200.0; }

bool square_wrapped_object(const model::Control& c) {
    if (const auto* t = c.table()) return !t->common.treat_as_char && t->common.text_wrap == model::TextWrap::Square;
    if (const auto* s = c.shape()) return !s->common().treat_as_char && s->common().text_wrap == model::TextWrap::Square;
    if (const auto* pic = c.picture())
        return !pic->common.treat_as_char && pic->common.text_wrap == model::TextWrap::Square;
    return false;
}

// A paragraph set beside an object: stored pieces (two segments at one
// height) or a Square-wrapped object of its own.
bool beside_objects(const model::HwpParagraph& p) {
    for (size_t i = 1; i < p.line_segs.size(); ++i)
        if (p.line_segs[i].vertical_pos == p.line_segs[i - 1].vertical_pos) return true;
    for (const auto& c : p.controls)
        if (square_wrapped_object(c)) return true;
    return false;
}

// The kind of list a nested line's paragraph belongs to.
enum class NestedList { Cell, TextBox, Caption };

// The step of a line path into an object's caption.
constexpr uint64_t kCaptionStep = 0xFFFE;

// The caption a control holds, null when none.
const model::Caption* caption_of(const model::Control& c) {
    if (const auto* t = c.table()) return t->caption ? &*t->caption : nullptr;
    if (const auto* pic = c.picture()) return pic->caption ? &*pic->caption : nullptr;
    if (const auto* s = c.shape()) return s->caption();
    if (const auto* e = c.equation()) return e->caption ? &*e->caption : nullptr;
    return nullptr;
}

// The member of a group a line path names: the nth (from 1) of its members
// taken in order, each inner group before its own members; null when none.
const model::ShapeObject* group_member(const model::GroupShape& g, uint32_t& n, int depth = 0) {
    for (const auto& child : g.children) {
        if (--n == 0) return &child;
        if (const auto* inner = child.get_if<model::GroupShape>(); inner && depth < 16)
            if (const auto* found = group_member(*inner, n, depth + 1)) return found;
    }
    return nullptr;
}

// The paragraph a nested line comes from and the kind of its innermost list;
// null when the path does not resolve. A step into a group names the member
// whose text box it goes into.
struct NestedResolution {
    const model::HwpParagraph* paragraph = nullptr;
    NestedList kind = NestedList::Cell;
};

NestedResolution resolve_steps(const std::vector<model::HwpParagraph>& body, const model::HwpParagraph& from,
                               std::span<const layout::CellPathEntry> steps) {
    if (steps.empty()) return {};
    const layout::CellPathEntry& e = steps.front();
    if (e.control_index >= from.controls.size()) return {};
    const model::Control& c = from.controls[e.control_index];
    auto go_on = [&](const std::vector<model::HwpParagraph>& list, NestedList kind) -> NestedResolution {
        if (e.para_index >= list.size()) return {};
        if (steps.size() == 1) return {&list[e.para_index], kind};
        return resolve_steps(body, list[e.para_index], steps.subspan(1));
    };
    const model::Caption* caption = caption_of(c);
    if (const auto* t = c.table(); t && e.cell_index < t->cells.size())
        return go_on(t->cells[e.cell_index].paragraphs, NestedList::Cell);
    if (const auto* s = c.shape(); s && e.cell_index == 0) {
        const model::ShapeObject* box = s;
        if (const auto* g = s->get_if<model::GroupShape>()) {
            uint32_t n = e.group_member;
            box = n ? group_member(*g, n) : nullptr;
        } else if (e.group_member != 0) {
            box = nullptr;
        }
        if (!box || !box->drawing() || !box->drawing()->text_box) return {};
        return go_on(box->drawing()->text_box->paragraphs, NestedList::TextBox);
    }
    // A picture has no list but its caption: its step names no cell.
    if (caption && (e.cell_index == kCaptionStep || (c.picture() && e.cell_index == 0)))
        return go_on(caption->paragraphs, NestedList::Caption);
    return {};
}

std::pair<const model::HwpParagraph*, NestedList> nested_paragraph(const std::vector<model::HwpParagraph>& body,
                                                                   const layout::CellPath& path) {
    if (!path.entries || path.root_para_index >= body.size()) return {nullptr, NestedList::Cell};
    const NestedResolution r = resolve_steps(body, body[path.root_para_index], *path.entries);
    return {r.paragraph, r.kind};
}

const layout::CellPath* line_path(const layout::RenderNode& line) {
    for (const auto& child : line.children)
        if (const auto* run = child.as<layout::TextRunNode>(); run && run->cell_path.entries) return &run->cell_path;
    return nullptr;
}

// A line set from a stored segment, with what is needed to judge it.
struct SetLine {
    const layout::RenderNode* node = nullptr;
    const model::LineSeg* seg = nullptr;
    int cls = kFree;
    int32_t baseline = 0;  // where the stored layout stands the line's text, below its top
    std::string at;  // for a nested list: its path (root paragraph, then control, cell, paragraph per step)
    const model::HwpParagraph* para = nullptr;
};

// How far below its paragraph's top the stored layout set the paragraph's
// first line because an object of its own stands there: a picture or drawing
// object placed top-and-bottom against the paragraph from its top, when the
// paragraph has text and its first line lies at least that far down.
int32_t pushed_below_own_object(const model::HwpParagraph& p) {
    if (p.line_segs.empty() || !drel::layout::text_has_visible_non_space(p.text)) return 0;
    int32_t pushed = 0;
    for (const auto& c : p.controls) {
        const model::CommonObjAttr* cm = nullptr;
        if (const auto* pic = c.picture()) cm = &pic->common;
        else if (const auto* s = c.shape()) cm = &s->common();
        if (!cm || cm->treat_as_char || cm->text_wrap != model::TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || cm->vert_align != model::VertAlign::Top)
            continue;
        const int64_t top = int64_t(int32_t(cm->vertical_offset)) - cm->margins[2];
        const int64_t bottom = int64_t(int32_t(cm->vertical_offset)) + cm->height + cm->margins[3];
        if (top <= 0 && bottom > pushed && bottom <= p.line_segs.front().vertical_pos) pushed = int32_t(bottom);
    }
    return pushed;
}

// The baseline of a stored line's text, below the line's top. A paragraph
// aligned vertically to the top, the centre or the bottom of its lines stores
// in the segment the height it aligns to (0, half or all of the line height)
// instead; its text, of one size, stands where baseline alignment stores it
// (0.85 of the line height).
int32_t stored_text_baseline(const model::DocInfo& info, const model::HwpParagraph& p, const model::LineSeg& s) {
    if (p.para_shape_id < info.para_shapes.size() && ((info.para_shapes[p.para_shape_id].attr1 >> 20) & 3) != 0)
        return int32_t(int64_t(s.line_height) * 85 / 100);
    return s.baseline_distance;
}

// Whether a drawn line shows the text range of its stored line: every run
// of the paragraph's text on it (heads and marks hold no editing position)
// starts within the range, and the first at the range's start. Editing
// positions count characters and object controls; the range runs from the
// first character at or after the line's stored text start to the first at
// or after the next line's.
struct TextRangeCheck {
    bool ok = true;
    uint64_t first = 0, want_first = 0, want_end = 0;
};

TextRangeCheck check_text_range(const model::HwpParagraph& p, size_t k, const layout::RenderNode& line) {
    TextRangeCheck r;
    const layout::ParagraphUnits units(&p);
    const size_t n = units.char_count();
    auto first_char_at = [&](uint64_t pos) {
        size_t i = 0;
        while (i < n && units.char_position(i) < pos) ++i;
        return i;
    };
    const size_t a = k == 0 ? 0 : first_char_at(p.line_segs[k].text_start);
    const size_t b = k + 1 < p.line_segs.size() ? first_char_at(p.line_segs[k + 1].text_start) : n;
    r.want_first = a + units.objects_before(a);
    r.want_end = b < n ? b + units.objects_before(b) : std::numeric_limits<uint64_t>::max();
    bool any = false;
    for (const auto& child : line.children) {
        const auto* run = child.as<layout::TextRunNode>();
        if (!run || !run->char_offset || run->marker.kind != layout::TextRunMarker::Kind::None) continue;
        const uint64_t off = *run->char_offset;
        if (!any || off < r.first) r.first = off;
        any = true;
        if (off < r.want_first || off > r.want_end) r.ok = false;
    }
    // Objects standing right before the line's first character come first
    // on the line: its text starts after them.
    const size_t leading = a < n ? units.objects_before(a + 1) - units.objects_before(a) : 0;
    if (any && a < n && (r.first < r.want_first || r.first > r.want_first + leading)) r.ok = false;
    return r;
}

// The paragraphs of the header or footer a page shows; null when the
// reference does not resolve.
const std::vector<model::HwpParagraph>* header_footer_paragraphs(const model::HwpDocument& doc,
                                                                 const text::HeaderFooterRef& ref) {
    if (ref.section_index >= doc.sections.size()) return nullptr;
    const auto& body = doc.sections[ref.section_index].paragraphs;
    if (ref.para_index >= body.size()) return nullptr;
    const model::HwpParagraph* p = &body[ref.para_index];
    for (const auto& step : ref.cell_path) {
        const auto* t = step.control_index < p->controls.size() ? p->controls[step.control_index].table() : nullptr;
        if (!t || step.cell_index >= t->cells.size() || step.para_index >= t->cells[step.cell_index].paragraphs.size())
            return nullptr;
        p = &t->cells[step.cell_index].paragraphs[step.para_index];
    }
    if (ref.control_index >= p->controls.size()) return nullptr;
    const model::Control& c = p->controls[ref.control_index];
    const model::HeaderFooter* hf = c.kind() == model::ControlKind::Header   ? c.get_if<model::ControlKind::Header>()
                                    : c.kind() == model::ControlKind::Footer ? c.get_if<model::ControlKind::Footer>()
                                                                             : nullptr;
    return hf ? &hf->paragraphs : nullptr;
}

// One page: every line node set from a stored segment is judged on its
// vertical position (baseline against the column's, the header's or footer's
// top or the list's first line), its start x and its width, each within 1 px,
// and on its text range; for top-level paragraphs and headers and footers the
// stored segments that no line node stands for count as missing.
// A stored line of a nested list: the body paragraph, then control, cell and
// paragraph for every step down, then the line.
using NestedLineKey = std::vector<uint64_t>;

SegmentTally judge_page_segments(const core::DocumentCore& core, size_t s, const text::PageContent& page,
                                 const layout::RenderTree& tree, const text::PaginationResult& result,
                                 const std::string& file, uint32_t page_number, bool verbose,
                                 std::set<NestedLineKey>& drawn_nested) {
    SegmentTally t;
    const auto& paragraphs = core.document.sections[s].paragraphs;
    // Top-level paragraphs of the page: class and expected lines.
    std::map<uint64_t, int> top_class;
    std::map<uint64_t, std::pair<size_t, size_t>> expected;
    for (const auto& col : page.columns) {
        const size_t ncols = col.zone_areas ? col.zone_areas->columns.size() : page.areas.columns.size();
        bool seen_object = false;
        for (const auto& item : col.items) {
            const size_t pi = item.para_index();
            if (pi >= paragraphs.size()) continue;
            std::pair<size_t, size_t> range{0, paragraphs[pi].line_segs.size()};
            if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>())
                range = {pp->start_line, std::min(pp->end_line, paragraphs[pi].line_segs.size())};
            else if (!item.get_if<text::PageItem::FullParagraph>()) {
                seen_object = true;
                continue;
            }
            // Lines we composed ourselves (the file stored none) are no
            // expectation: only the authoring program's segments are judged.
            if (paragraphs[pi].line_segs_reflowed) continue;
            int cls = ncols > 1                          ? kInColumns
                      : beside_objects(paragraphs[pi])   ? kBesideObjects
                      : seen_object                      ? kBelowObjects
                                                         : kFree;
            top_class.emplace(pi, cls);
            expected.emplace(pi, range);
            for (const auto& w : result.wrap_around_paras)
                if (w.anchor_para_index == pi && w.para_index < paragraphs.size() &&
                    !paragraphs[w.para_index].line_segs_reflowed) {
                    top_class.emplace(w.para_index, ncols > 1 ? kInColumns : kBesideObjects);
                    expected.emplace(w.para_index, std::pair<size_t, size_t>{0, paragraphs[w.para_index].line_segs.size()});
                }
        }
    }
    for (const auto& [pi, _] : top_class)
        if (result.hidden_empty_paras.contains(pi)) expected.erase(pi);

    std::map<std::pair<uint64_t, uint32_t>, bool> drawn;  // top-level (para, line)
    auto judge = [&](const std::vector<SetLine>& lines, double top, int32_t origin, bool from_first) {
        int32_t last_pos = origin;
        bool restarted = false;
        const SetLine* first = nullptr;
        for (const auto& l : lines) {
            const auto* tl = l.node->as<layout::TextLineNode>();
            bool vertical_ok = true;
            double got_y = l.node->bbox.y + tl->baseline, want_y = got_y;
            if (!first) {
                first = &l;
                if (!from_first) {
                    const double want = top + hwp_px(double(l.seg->vertical_pos) - origin + l.baseline);
                    want_y = want;
                    vertical_ok = std::abs(got_y - want) <= 1.0;
                }
            } else if (from_first && l.seg->vertical_pos < last_pos) {
                // The stored layout of a nested list starts again (a cell cut
                // at a stored page or column break) inside one drawn piece:
                // the line is off, and the lines after it are judged from it.
                vertical_ok = false;
                first = &l;
            } else {
                if (restarted || l.seg->vertical_pos < last_pos) {
                    restarted = true;  // the stored layout starts again: a stored page or column break
                    continue;
                }
                double want = 0.0;
                if (from_first)
                    want = first->node->bbox.y + first->node->as<layout::TextLineNode>()->baseline +
                           hwp_px(double(l.seg->vertical_pos) - first->seg->vertical_pos + l.baseline - first->baseline);
                else
                    want = top + hwp_px(double(l.seg->vertical_pos) - origin + l.baseline);
                want_y = want;
                vertical_ok = std::abs(got_y - want) <= 1.0;
            }
            last_pos = l.seg->vertical_pos;
            const bool x_ok = std::abs(tl->segment->x - hwp_px(l.seg->column_start)) <= 1.0;
            const bool w_ok = l.seg->segment_width <= 0 || std::abs(tl->segment->width - hwp_px(l.seg->segment_width)) <= 1.0;
            const TextRangeCheck range = check_text_range(*l.para, size_t(l.seg - l.para->line_segs.data()), *l.node);
            ++t.total[l.cls];
            if (vertical_ok && x_ok && w_ok && range.ok)
                ++t.good[l.cls];
            else if (verbose)
                std::printf("  off (%s): %s page %u para %zu%s line %u:%s%s%s%s\n", kSegmentClassNames[l.cls], file.c_str(),
                            page_number, size_t(*tl->para_index), l.at.c_str(), tl->segment->line_index, vertical_ok ? "" : fmt::format(" baseline {:.1f}/{:.1f}", got_y, want_y).c_str(),
                            x_ok ? "" : fmt::format(" x {:.1f}/{:.1f}", tl->segment->x, hwp_px(l.seg->column_start)).c_str(),
                            w_ok ? "" : fmt::format(" width {:.1f}/{:.1f}", tl->segment->width, hwp_px(l.seg->segment_width)).c_str(),
                            range.ok ? "" : fmt::format(" text from {}, stored {}..{}", range.first, range.want_first, range.want_end).c_str());
        }
    };

    // By column, then list: root, then steps without the paragraph.
    std::map<std::vector<uint64_t>, std::vector<SetLine>> nested;
    std::function<void(const layout::RenderNode&)> collect_nested;
    std::vector<SetLine> column_lines;
    const layout::RenderNode* line_parent = nullptr;  // the node the line being visited is drawn in
    uint64_t column_at = 0;  // the column being walked: the pieces of one list in two columns are drawn apart
    // on_page: a line of an object drawn at page level, outside the columns.
    auto visit_line = [&](const layout::RenderNode& node, bool top_level, bool on_page) {
        const auto* tl = node.as<layout::TextLineNode>();
        if (!tl || !tl->segment || !tl->para_index) return;
        if (const auto* path = line_path(node); path && path->entries && !path->entries->empty()) {
            const auto [p, list] = nested_paragraph(paragraphs, *path);
            if (!p) ++t.unnamed;
            if (!p || p->line_segs_reflowed || tl->segment->line_index >= p->line_segs.size()) return;
            // The list's key names the member of a group each step goes
            // into; the key of a drawn line (matched with the cells of body
            // tables) names none.
            std::vector<uint64_t> key{path->root_para_index};
            NestedLineKey drawn_key{path->root_para_index};
            std::string at = fmt::format(" at {}", path->root_para_index);
            for (size_t i = 0; i < path->entries->size(); ++i) {
                const auto& e = (*path->entries)[i];
                key.insert(key.end(), {e.control_index, e.cell_index, e.group_member});
                drawn_key.insert(drawn_key.end(), {e.control_index, e.cell_index, e.para_index});
                if (i + 1 < path->entries->size()) key.push_back(e.para_index);
                at += e.group_member ? fmt::format(" {} {} member {} {}", e.control_index, e.cell_index, e.group_member, e.para_index)
                                     : fmt::format(" {} {} {}", e.control_index, e.cell_index, e.para_index);
            }
            const auto& seg = p->line_segs[tl->segment->line_index];
            key.insert(key.begin(), column_at);
            // A chain of linked boxes keeps its text in its first box: the
            // part each box shows is judged in that box.
            if (list == NestedList::TextBox && line_parent) key.push_back(line_parent->id);
            const int cls = on_page                        ? kOnPage
                            : list == NestedList::Cell    ? kInCells
                            : list == NestedList::TextBox ? kInTextBoxes
                                                          : kInCaptions;
            nested[key].push_back(SetLine{&node, &seg, cls, stored_text_baseline(core.document.doc_info, *p, seg),
                                          std::move(at), p});
            drawn_key.push_back(tl->segment->line_index);
            drawn_nested.insert(std::move(drawn_key));
            return;
        }
        if (!top_level || *tl->para_index >= paragraphs.size()) return;
        const auto& p = paragraphs[*tl->para_index];
        if (tl->segment->line_index >= p.line_segs.size()) return;
        auto c = top_class.find(*tl->para_index);
        if (c == top_class.end()) return;
        drawn[{*tl->para_index, tl->segment->line_index}] = true;
        const auto& seg = p.line_segs[tl->segment->line_index];
        column_lines.push_back(SetLine{&node, &seg, c->second, stored_text_baseline(core.document.doc_info, p, seg), "", &p});
    };
    collect_nested = [&](const layout::RenderNode& node) {
        if (node.is(layout::RenderNodeKind::TextLine)) visit_line(node, false, false);
        for (const auto& c : node.children) {
            line_parent = &node;
            collect_nested(c);
        }
    };

    // The line of a paragraph that holds a treat-as-char table alone in its
    // stored line (no caption, no other such table there) is the table's:
    // the table stands at the line's top, below its own top margin.
    auto judge_inline_table_lines = [&](const text::ColumnContent& items, const layout::RenderNode& column,
                                        int32_t origin) {
        for (const auto& item : items.items) {
            const auto* ti = item.get_if<text::PageItem::Table>();
            if (!ti || ti->para_index >= paragraphs.size()) continue;
            const auto& para = paragraphs[ti->para_index];
            if (para.line_segs_reflowed || ti->control_index >= para.controls.size()) continue;
            const auto* table = para.controls[ti->control_index].table();
            if (!table || !table->common.treat_as_char || table->caption) continue;
            const size_t k = text::control_segment_index(para, ti->control_index);
            if (k >= para.line_segs.size() || para.line_segs[k].vertical_pos < origin) continue;
            bool alone = true;
            for (size_t c = 0; c < para.controls.size(); ++c)
                if (const auto* other = para.controls[c].table(); other && c != ti->control_index &&
                                                                 other->common.treat_as_char &&
                                                                 text::control_segment_index(para, c) == k)
                    alone = false;
            if (!alone) continue;
            const layout::RenderNode* drawn = nullptr;
            for (const auto& n : column.children)
                if (const auto* tn = n.as<layout::TableNode>(); tn && tn->source.para_index &&
                                                               *tn->source.para_index == ti->para_index &&
                                                               tn->source.control_index == ti->control_index)
                    drawn = &n;
            ++t.total[kTableLines];
            const double want =
                column.bbox.y + hwp_px(double(para.line_segs[k].vertical_pos) - origin + table->outer_margin[2]);
            if (!drawn) {
                ++t.missing[kTableLines];
                if (verbose)
                    std::printf("  missing (%s): %s page %u para %zu control %zu\n", kSegmentClassNames[kTableLines],
                                file.c_str(), page_number, ti->para_index, ti->control_index);
            } else if (std::abs(drawn->bbox.y - want) <= 1.0) {
                ++t.good[kTableLines];
            } else if (verbose) {
                std::printf("  off (%s): %s page %u para %zu control %zu: top %.1f/%.1f\n",
                            kSegmentClassNames[kTableLines], file.c_str(), page_number, ti->para_index,
                            ti->control_index, drawn->bbox.y, want);
            }
        }
    };

    size_t ci = 0;
    for (const auto& body : tree.root.children) {
        if (!body.is(layout::RenderNodeKind::Body)) continue;
        for (const auto& column : body.children) {
            column_lines.clear();
            column_at = ci;
            for (const auto& child : column.children) {
                if (child.is(layout::RenderNodeKind::TextLine)) visit_line(child, true, false);
                else collect_nested(child);
            }
            // The column's stored origin: its first text item's first line.
            int32_t origin = 0;
            if (ci < page.columns.size() && !page.columns[ci].items.empty()) {
                const auto& first = page.columns[ci].items.front();
                size_t l = 0;
                if (const auto* pp = first.get_if<text::PageItem::PartialParagraph>()) l = pp->start_line;
                const bool text_item = first.get_if<text::PageItem::PartialParagraph>() ||
                                       first.get_if<text::PageItem::FullParagraph>();
                if (text_item && first.para_index() < paragraphs.size() &&
                    l < paragraphs[first.para_index()].line_segs.size()) {
                    const auto& para = paragraphs[first.para_index()];
                    origin = para.line_segs[l].vertical_pos;
                    // A first line the stored layout set below an object that
                    // its paragraph holds at its top (top-and-bottom, no line
                    // beside it): the column begins at the paragraph's top.
                    if (l == 0) origin -= std::min<int32_t>(pushed_below_own_object(para), origin);
                    // The stored layout keeps a paragraph's spacing before at
                    // the top of a page or column: its first line stands below it.
                    const auto& shapes = core.document.doc_info.para_shapes;
                    if (l == 0 && para.para_shape_id < shapes.size() && shapes[para.para_shape_id].spacing_before > 0)
                        origin -= std::min<int32_t>(shapes[para.para_shape_id].spacing_before / 2, origin);
                }
            }
            ++ci;
            judge(column_lines, column.bbox.y, origin, false);
            if (ci - 1 < page.columns.size())
                judge_inline_table_lines(page.columns[ci - 1], column, origin);
        }
    }
    // Body objects drawn at page level (behind or in front of the text, or
    // placed on the paper) reach the page outside the columns: their lists
    // are judged as the columns' are, each from its first line.
    column_at = std::numeric_limits<uint64_t>::max();
    std::function<void(const layout::RenderNode&)> collect_page_level = [&](const layout::RenderNode& node) {
        if (node.is(layout::RenderNodeKind::TextLine)) {
            visit_line(node, false, true);
            return;
        }
        for (const auto& c : node.children) {
            line_parent = &node;
            collect_page_level(c);
        }
    };
    for (const auto& child : tree.root.children)
        if (!child.is(layout::RenderNodeKind::Body) && !child.is(layout::RenderNodeKind::Header) &&
            !child.is(layout::RenderNodeKind::Footer) && !child.is(layout::RenderNodeKind::MasterPage) &&
            !child.is(layout::RenderNodeKind::FootnoteArea))
            collect_page_level(child);
    for (const auto& [key, lines] : nested) judge(lines, 0.0, 0, true);
    // The header's and footer's own lines (paragraph -1 - k of the list the
    // page shows), from the area's top as the stored layout sets them.
    for (const auto& child : tree.root.children) {
        const bool header = child.is(layout::RenderNodeKind::Header);
        if (!header && !child.is(layout::RenderNodeKind::Footer)) continue;
        const auto& ref = header ? page.header : page.footer;
        const auto* list = ref ? header_footer_paragraphs(core.document, *ref) : nullptr;
        // A page that hides its header or footer draws none of its lines.
        if (!list || (page.page_hide && (header ? page.page_hide->hide_header : page.page_hide->hide_footer))) continue;
        std::vector<SetLine> lines;
        std::set<std::pair<uint64_t, uint32_t>> drawn_here;
        for (const auto& node : child.children) {
            const auto* tl = node.as<layout::TextLineNode>();
            if (!tl || !tl->segment || !tl->para_index) continue;
            if (const auto* path = line_path(node); path && path->entries && !path->entries->empty()) continue;
            const uint64_t k = uint64_t(-1) - *tl->para_index;
            if (k >= list->size()) continue;
            const auto& p = (*list)[k];
            if (p.line_segs_reflowed || tl->segment->line_index >= p.line_segs.size()) continue;
            const auto& seg = p.line_segs[tl->segment->line_index];
            drawn_here.emplace(k, tl->segment->line_index);
            lines.push_back(SetLine{&node, &seg, kInHeadersFooters, stored_text_baseline(core.document.doc_info, p, seg),
                                    fmt::format(" in the {}", header ? "header" : "footer"), &p});
        }
        // The stored positions count from the list's top, which the list's
        // vertical alignment may set below the area's.
        const double shift = header ? child.as<layout::HeaderNode>()->text_shift : child.as<layout::FooterNode>()->text_shift;
        judge(lines, child.bbox.y + shift, 0, false);
        // Every stored line of the list is drawn, but the line of a
        // paragraph holding a table, which is the table's.
        for (size_t k = 0; k < list->size(); ++k) {
            const auto& p = (*list)[k];
            bool hosts_table = false;
            for (const auto& c : p.controls) hosts_table = hosts_table || c.table();
            for (size_t l = 0; !hosts_table && !p.line_segs_reflowed && l < p.line_segs.size(); ++l)
                if (!drawn_here.contains({k, uint32_t(l)})) {
                    ++t.total[kInHeadersFooters];
                    ++t.missing[kInHeadersFooters];
                    if (verbose)
                        std::printf("  missing (%s): %s page %u %s paragraph %zu line %zu\n",
                                    kSegmentClassNames[kInHeadersFooters], file.c_str(), page_number,
                                    header ? "header" : "footer", k, l);
                }
        }
    }
    // The footnotes' lines, each note's from its first line: the area's
    // lines name the note (its place among the page's) and the paragraph,
    // on the line or on its runs. Every stored line of a page's notes is
    // drawn on it.
    std::set<std::tuple<uint64_t, uint64_t, uint32_t>> notes_drawn;  // note, paragraph, line
    for (const auto& child : tree.root.children) {
        if (!child.is(layout::RenderNodeKind::FootnoteArea)) continue;
        std::map<uint64_t, std::vector<SetLine>> notes;
        for (const auto& node : child.children) {
            const auto* tl = node.as<layout::TextLineNode>();
            if (!tl || !tl->segment) continue;
            std::optional<uint64_t> note = tl->section_index, para = tl->para_index;
            for (const auto& r : node.children)
                if (const auto* run = r.as<layout::TextRunNode>(); run && !para && run->para_index)
                    note = run->section_index, para = run->para_index;
            constexpr uint64_t kFirstNotePara = uint64_t(-2001);
            if (!note || !para || *note >= page.footnotes.size() || *para > kFirstNotePara) continue;
            const auto& list = text::resolve_footnote_path(page.footnotes[*note], paragraphs);
            const uint64_t k = kFirstNotePara - *para;
            if (k >= list.size()) continue;
            const auto& p = list[k];
            if (p.line_segs_reflowed || tl->segment->line_index >= p.line_segs.size()) continue;
            const auto& seg = p.line_segs[tl->segment->line_index];
            notes_drawn.emplace(*note, k, tl->segment->line_index);
            notes[*note].push_back(SetLine{&node, &seg, kInFootnotes, stored_text_baseline(core.document.doc_info, p, seg),
                                           fmt::format(" in footnote {} paragraph {}", *note, k), &p});
        }
        for (const auto& [_, lines] : notes) judge(lines, 0.0, 0, true);
    }
    for (size_t i = 0; i < page.footnotes.size(); ++i) {
        const auto& list = text::resolve_footnote_path(page.footnotes[i], paragraphs);
        for (size_t k = 0; k < list.size(); ++k)
            for (size_t l = 0; !list[k].line_segs_reflowed && l < list[k].line_segs.size(); ++l)
                if (!notes_drawn.contains({i, k, uint32_t(l)})) {
                    ++t.total[kInFootnotes];
                    ++t.missing[kInFootnotes];
                    if (verbose)
                        std::printf("  missing (footnotes): %s page %u footnote %zu paragraph %zu line %zu\n",
                                    file.c_str(), page_number, i, k, l);
                }
    }
    for (const auto& [pi, range] : expected)
        for (size_t l = range.first; l < range.second; ++l)
            if (!drawn.contains({pi, uint32_t(l)})) {
                const int cls = top_class[pi];
                ++t.total[cls];
                ++t.missing[cls];
                if (verbose)
                    std::printf("  missing (%s): %s page %u para %zu line %zu\n", kSegmentClassNames[cls], file.c_str(),
                                page_number, size_t(pi), l);
            }
    return t;
}

// Every document: the share of stored line segments (top level, in cells, in
// text boxes, in captions, in objects drawn on the page outside the columns,
// in headers and footers, in footnotes; pieces beside objects each on their own) whose line
// box stands within 1 px of the stored vertical position, start x and width
// and shows the stored line's text range, by class of paragraph; and of the
// lines that are a treat-as-char table's whose table stands within 1 px of
// the line's top. Set DREL_LAYOUT_FIGURES=1 to list the figures per file
// and every segment off.
// Every stored line of the cells of a body table (and of the tables in its
// cells) should be drawn on some page: the ones drawn on none count as
// missing, so a cut cell that loses its rest shows in the figures.
void count_undrawn_cell_lines(const model::HwpParagraph& paragraph, NestedLineKey& key, size_t depth,
                              const std::set<NestedLineKey>& drawn, SegmentTally& t, const std::string& file,
                              bool verbose) {
    if (depth > 16) return;
    for (size_t ci = 0; ci < paragraph.controls.size(); ++ci) {
        const model::HwpTable* table = paragraph.controls[ci].table();
        if (!table) continue;
        key.push_back(ci);
        for (size_t cell = 0; cell < table->cells.size(); ++cell) {
            key.push_back(cell);
            const auto& cps = table->cells[cell].paragraphs;
            for (size_t q = 0; q < cps.size(); ++q) {
                key.push_back(q);
                // The line of a paragraph that holds a table is the table's
                // own; its text, when it has any, is drawn beside the table.
                bool hosts_table = false;
                for (const auto& c : cps[q].controls) hosts_table = hosts_table || c.table();
                for (size_t l = 0; !hosts_table && !cps[q].line_segs_reflowed && l < cps[q].line_segs.size(); ++l) {
                    key.push_back(l);
                    if (!drawn.contains(key)) {
                        ++t.total[kInCells];
                        ++t.missing[kInCells];
                        if (verbose) {
                            std::string at;
                            for (uint64_t v : key) at += fmt::format(" {}", v);
                            std::printf("  missing (cells): %s drawn on no page:%s\n", file.c_str(), at.c_str());
                        }
                    }
                    key.pop_back();
                }
                count_undrawn_cell_lines(cps[q], key, depth + 1, drawn, t, file, verbose);
                key.pop_back();
            }
            key.pop_back();
        }
        key.pop_back();
    }
}

// The stored lines of the lists the figures leave out: notes, memos (hidden
// comments and memo fields) and master pages, at any depth.
void count_unjudged_lists(const model::HwpDocument& doc, SegmentTally& t) {
    auto lines_of = [](const model::Control& c) {
        size_t n = 0;
        model::for_each_control_paragraph(c, [&](const model::HwpParagraph& p) { n += p.line_segs.size(); });
        return n;
    };
    model::for_each_document_paragraph(doc, [&](const model::HwpParagraph& p) {
        for (const auto& c : p.controls) {
            switch (c.kind()) {
                case model::ControlKind::Footnote:
                case model::ControlKind::Endnote: t.note_lines += lines_of(c); break;
                case model::ControlKind::HiddenComment:
                case model::ControlKind::Field: t.memo_lines += lines_of(c); break;
                case model::ControlKind::SectionDef: t.master_lines += lines_of(c); break;
                default: break;
            }
        }
    });
}

TEST(LayoutCorpus, StoredSegmentAgreementFigures) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_LAYOUT_FIGURES") != nullptr;
    SegmentTally all;
    run_corpus_check({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        SegmentTally file;
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size() && s < core->document.sections.size(); ++s) {
            std::set<NestedLineKey> drawn_nested;
            std::set<size_t> placed;  // body paragraphs with an item on some page
            std::set<size_t> text_placed;  // ... with a text item or set beside an object
            for (const auto& w : core->pagination[s].wrap_around_paras) text_placed.insert(w.para_index);
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t page_index = global++;
                for (const auto& col : page.columns)
                    for (const auto& item : col.items) {
                        placed.insert(item.para_index());
                        if (item.get_if<text::PageItem::FullParagraph>() || item.get_if<text::PageItem::PartialParagraph>())
                            text_placed.insert(item.para_index());
                    }
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) continue;
                file.add(judge_page_segments(*core, s, page, *tree, core->pagination[s], path.filename().string(),
                                             page_index + 1, verbose, drawn_nested));
            }
            const auto& paragraphs = core->document.sections[s].paragraphs;
            for (size_t pi : placed) {
                if (pi >= paragraphs.size()) continue;
                NestedLineKey key{pi};
                count_undrawn_cell_lines(paragraphs[pi], key, 0, drawn_nested, file, path.filename().string(),
                                         verbose);
                if (!text_placed.contains(pi) && !paragraphs[pi].line_segs_reflowed)
                    file.table_lines += paragraphs[pi].line_segs.size();
            }
        }
        count_unjudged_lists(core->document, file);
        if (verbose) {
            std::string line;
            for (int c = 0; c < kSegmentClasses; ++c)
                if (file.total[c]) line += fmt::format(" {} {}/{}", kSegmentClassNames[c], file.good[c], file.total[c]);
            std::printf("%s:%s\n", path.filename().c_str(), line.c_str());
        }
        all.add(file);
        return "";
    });
    std::string line;
    size_t good = 0, total = 0;
    for (int c = 0; c < kSegmentClasses; ++c) {
        line += fmt::format("\n  {}: {}/{} ({} missing)", kSegmentClassNames[c], all.good[c], all.total[c], all.missing[c]);
        good += all.good[c];
        total += all.total[c];
    }
    std::printf("stored segments within 1 px: %zu/%zu%s\n", good, total, line.c_str());
    std::printf("not judged: %zu lines drawn in lists their paths do not name, %zu lines of paragraphs whose line is "
                "a table's (but for the table lines above), %zu of notes, %zu of memos, %zu of master pages\n",
                all.unnamed, all.table_lines - std::min(all.table_lines, all.total[kTableLines]),
                all.note_lines - std::min(all.note_lines, all.total[kInFootnotes]),
                all.memo_lines, all.master_lines);
    // The agreement reached so far, by class; it may rise, never fall.
    constexpr double kFloor[kSegmentClasses] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    for (int c = 0; c < kSegmentClasses; ++c) {
        if (all.total[c] == 0) continue;
        EXPECT_GE(double(all.good[c]) / double(all.total[c]), kFloor[c]) << kSegmentClassNames[c];
    }
}

// The table cell a nested line's path ends in: every step a table's cell.
const model::HwpCell* path_cell(const std::vector<model::HwpParagraph>& body, const layout::CellPath& path) {
    if (!path.entries || path.entries->empty() || path.root_para_index >= body.size()) return nullptr;
    const model::HwpParagraph* p = &body[path.root_para_index];
    const model::HwpCell* cell = nullptr;
    for (const auto& e : *path.entries) {
        const auto* t = e.control_index < p->controls.size() ? p->controls[e.control_index].table() : nullptr;
        if (!t || e.cell_index >= t->cells.size() || e.para_index >= t->cells[e.cell_index].paragraphs.size())
            return nullptr;
        cell = &t->cells[e.cell_index];
        p = &cell->paragraphs[e.para_index];
    }
    return cell;
}

// The first line of a body table cell's text, where the cell shows its
// text from the start and aligns it to its top: the stored layout sets it
// its stored position below the cell's top padding (the spacing before the
// cell's first paragraph is in that position), and so must the pages.
TEST(LayoutCorpus, CellFirstLinesStandBelowTheCellTop) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_LAYOUT_FIGURES") != nullptr;
    size_t good = 0, total = 0;
    run_corpus_check({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size() && s < core->document.sections.size(); ++s) {
            const auto& body = core->document.sections[s].paragraphs;
            for (size_t k = 0; k < core->pagination[s].pages.size(); ++k) {
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) continue;
                std::function<void(const layout::RenderNode&, bool)> walk = [&](const layout::RenderNode& node,
                                                                                  bool in_body) {
                    if (node.is(layout::RenderNodeKind::Header) || node.is(layout::RenderNodeKind::Footer) ||
                        node.is(layout::RenderNodeKind::FootnoteArea) || node.is(layout::RenderNodeKind::MasterPage))
                        return;
                    if (node.is(layout::RenderNodeKind::Body)) in_body = true;
                    const auto* cn = node.as<layout::TableCellNode>();
                    if (in_body && cn && cn->cell_index) {
                        // The cell's first line of its own text, not of a table inside it.
                        const layout::RenderNode* first = nullptr;
                        std::function<void(const layout::RenderNode&)> find = [&](const layout::RenderNode& n) {
                            for (const auto& c : n.children) {
                                if (first || c.is(layout::RenderNodeKind::Table)) continue;
                                if (c.is(layout::RenderNodeKind::TextLine)) first = &c;
                                else find(c);
                            }
                        };
                        find(node);
                        const auto* tl = first ? first->as<layout::TextLineNode>() : nullptr;
                        const auto* lp = first ? line_path(*first) : nullptr;
                        const model::HwpCell* cell = lp ? path_cell(body, *lp) : nullptr;
                        if (tl && tl->segment && cell && lp->entries->back().cell_index == *cn->cell_index &&
                            lp->entries->back().para_index == 0 && tl->segment->line_index == 0 &&
                            cell->vertical_align == model::VertAlign::Top && cn->text_direction == 0 &&
                            !cell->paragraphs.empty() && !cell->paragraphs[0].line_segs_reflowed &&
                            !cell->paragraphs[0].line_segs.empty()) {
                            const model::HwpParagraph& para = cell->paragraphs[0];
                            const model::LineSeg& seg = para.line_segs[0];
                            const model::HwpTable* table = nullptr;
                            {
                                const model::HwpParagraph* q = &body[lp->root_para_index];
                                for (const auto& e : *lp->entries) {
                                    table = q->controls[e.control_index].table();
                                    q = &table->cells[e.cell_index].paragraphs[e.para_index];
                                }
                            }
                            const auto& pad = cell->has_margin ? cell->padding : table->padding;
                            const double want = node.bbox.y + hwp_px(double(pad[2]) + seg.vertical_pos +
                                                                     stored_text_baseline(core->document.doc_info, para, seg));
                            const double got = first->bbox.y + tl->baseline;
                            ++total;
                            if (std::abs(got - want) <= 1.0) ++good;
                            else if (verbose)
                                std::printf("  cell first line off: %s page %u para %llu: baseline %.1f, want %.1f (top %.1f pad %d vpos %d)\n",
                                            path.filename().c_str(), page_index + 1,
                                            static_cast<unsigned long long>(lp->root_para_index), got, want, node.bbox.y,
                                            int(pad[2]), seg.vertical_pos);
                        }
                    }
                    for (const auto& c : node.children) walk(c, in_body);
                };
                walk(tree->root, false);
            }
        }
        return "";
    });
    std::printf("cell first lines within 1 px of their stored place below the cell top: %zu/%zu\n", good, total);
    EXPECT_EQ(good, total);
}

}  // namespace
}  // namespace drel::testing
