// Page layout over the real documents: every page of every file builds a
// render tree; a page built again after another page gives the same tree;
// on text-only documents the lines stand where the stored layout put them.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <fmt/format.h>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "platform/zip_reader.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/render_tree_dump.h"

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

enum SegmentClass { kFree, kBelowObjects, kBesideObjects, kInColumns, kInCells, kInTextBoxes, kSegmentClasses };
constexpr const char* kSegmentClassNames[kSegmentClasses] = {"free",    "below objects", "beside objects",
                                                             "columns", "cells",         "text boxes"};

struct SegmentTally {
    size_t total[kSegmentClasses] = {};
    size_t good[kSegmentClasses] = {};
    size_t missing[kSegmentClasses] = {};
    void add(const SegmentTally& o) {
        for (int c = 0; c < kSegmentClasses; ++c)
            total[c] += o.total[c], good[c] += o.good[c], missing[c] += o.missing[c];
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

// The paragraph a nested line comes from, and whether its innermost list is a
// table cell; null when the path does not resolve.
std::pair<const model::HwpParagraph*, bool> nested_paragraph(const std::vector<model::HwpParagraph>& body,
                                                             const layout::CellPath& path) {
    if (!path.entries || path.root_para_index >= body.size()) return {nullptr, false};
    const model::HwpParagraph* p = &body[path.root_para_index];
    bool cell = false;
    for (const auto& e : *path.entries) {
        if (e.control_index >= p->controls.size()) return {nullptr, false};
        const model::Control& c = p->controls[e.control_index];
        const std::vector<model::HwpParagraph>* list = nullptr;
        if (const auto* t = c.table(); t && e.cell_index < t->cells.size()) {
            list = &t->cells[e.cell_index].paragraphs;
            cell = true;
        } else if (const auto* s = c.shape(); s && s->drawing() && s->drawing()->text_box && e.cell_index == 0) {
            list = &s->drawing()->text_box->paragraphs;
            cell = false;
        }
        if (!list || e.para_index >= list->size()) return {nullptr, false};
        p = &(*list)[e.para_index];
    }
    return {p, cell};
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

// One page: every line node set from a stored segment is judged on its
// vertical position (baseline against the column's or list's first line), its
// start x and its width, each within 1 px; for top-level paragraphs the stored
// segments of the page's items that no line node stands for count as missing.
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
            ++t.total[l.cls];
            if (vertical_ok && x_ok && w_ok)
                ++t.good[l.cls];
            else if (verbose)
                std::printf("  off (%s): %s page %u para %zu%s line %u:%s%s%s\n", kSegmentClassNames[l.cls], file.c_str(),
                            page_number, size_t(*tl->para_index), l.at.c_str(), tl->segment->line_index, vertical_ok ? "" : fmt::format(" baseline {:.1f}/{:.1f}", got_y, want_y).c_str(),
                            x_ok ? "" : fmt::format(" x {:.1f}/{:.1f}", tl->segment->x, hwp_px(l.seg->column_start)).c_str(),
                            w_ok ? "" : fmt::format(" width {:.1f}/{:.1f}", tl->segment->width, hwp_px(l.seg->segment_width)).c_str());
        }
    };

    // By column, then list: root, then steps without the paragraph.
    std::map<std::vector<uint64_t>, std::vector<SetLine>> nested;
    std::function<void(const layout::RenderNode&)> collect_nested;
    std::vector<SetLine> column_lines;
    uint64_t column_at = 0;  // the column being walked: the pieces of one list in two columns are drawn apart
    auto visit_line = [&](const layout::RenderNode& node, bool top_level) {
        const auto* tl = node.as<layout::TextLineNode>();
        if (!tl || !tl->segment || !tl->para_index) return;
        if (const auto* path = line_path(node); path && path->entries && !path->entries->empty()) {
            const auto [p, cell] = nested_paragraph(paragraphs, *path);
            if (!p || p->line_segs_reflowed || tl->segment->line_index >= p->line_segs.size()) return;
            std::vector<uint64_t> key{path->root_para_index};
            for (size_t i = 0; i < path->entries->size(); ++i) {
                const auto& e = (*path->entries)[i];
                key.push_back(e.control_index);
                key.push_back(e.cell_index);
                if (i + 1 < path->entries->size()) key.push_back(e.para_index);
            }
            NestedLineKey drawn_key = key;
            drawn_key.push_back(path->entries->back().para_index);
            std::string at = " at";
            for (uint64_t v : drawn_key) at += fmt::format(" {}", v);
            const auto& seg = p->line_segs[tl->segment->line_index];
            key.insert(key.begin(), column_at);
            nested[key].push_back(SetLine{&node, &seg, cell ? kInCells : kInTextBoxes,
                                          stored_text_baseline(core.document.doc_info, *p, seg), std::move(at)});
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
        column_lines.push_back(SetLine{&node, &seg, c->second, stored_text_baseline(core.document.doc_info, p, seg)});
    };
    collect_nested = [&](const layout::RenderNode& node) {
        if (node.is(layout::RenderNodeKind::TextLine)) visit_line(node, false);
        for (const auto& c : node.children) collect_nested(c);
    };

    size_t ci = 0;
    for (const auto& body : tree.root.children) {
        if (!body.is(layout::RenderNodeKind::Body)) continue;
        for (const auto& column : body.children) {
            column_lines.clear();
            column_at = ci;
            for (const auto& child : column.children) {
                if (child.is(layout::RenderNodeKind::TextLine)) visit_line(child, true);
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
                }
            }
            ++ci;
            judge(column_lines, column.bbox.y, origin, false);
        }
    }
    for (const auto& [key, lines] : nested) judge(lines, 0.0, 0, true);
    // Body objects drawn at page level (behind or in front of the text) reach
    // the page outside the columns: their lines are drawn too.
    std::function<void(const layout::RenderNode&)> collect_page_level = [&](const layout::RenderNode& node) {
        if (const auto* tl = node.as<layout::TextLineNode>(); tl && tl->segment && tl->para_index) {
            const auto* path = line_path(node);
            if (!path || !path->entries || path->entries->empty()) return;
            NestedLineKey key{path->root_para_index};
            for (size_t i = 0; i < path->entries->size(); ++i) {
                const auto& e = (*path->entries)[i];
                key.push_back(e.control_index);
                key.push_back(e.cell_index);
                key.push_back(e.para_index);
            }
            key.push_back(tl->segment->line_index);
            drawn_nested.insert(std::move(key));
            return;
        }
        for (const auto& c : node.children) collect_page_level(c);
    };
    for (const auto& child : tree.root.children)
        if (!child.is(layout::RenderNodeKind::Body) && !child.is(layout::RenderNodeKind::Header) &&
            !child.is(layout::RenderNodeKind::Footer) && !child.is(layout::RenderNodeKind::MasterPage) &&
            !child.is(layout::RenderNodeKind::FootnoteArea))
            collect_page_level(child);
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
// text boxes; pieces beside objects each on their own) whose line box stands
// within 1 px of the stored vertical position, start x and width, by class of
// paragraph. Set DREL_LAYOUT_FIGURES=1 to list the figures per file and every
// segment off.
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
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t page_index = global++;
                for (const auto& col : page.columns)
                    for (const auto& item : col.items) placed.insert(item.para_index());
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
            }
        }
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
    // The agreement reached so far, by class; it may rise, never fall.
    constexpr double kFloor[kSegmentClasses] = {1.0, 0.998, 1.0, 1.0, 1.0, 1.0};
    for (int c = 0; c < kSegmentClasses; ++c) {
        if (all.total[c] == 0) continue;
        EXPECT_GE(double(all.good[c]) / double(all.total[c]), kFloor[c]) << kSegmentClassNames[c];
    }
}

}  // namespace
}  // namespace drel::testing
