/*
 * Builds the @font-face rules for the fonts an SVG uses, either as references to installed fonts
 * or with the font bytes inlined as base64. build_font_face_css first handles the fonts carried by
 * the document and records which families it wrote; append_font_file_faces then searches folders
 * for the remaining ones. Both hand their bytes to append_font_data_face, which checks the font
 * and, in Embed mode, has subset_font cut it down to the used characters. A family whose search
 * yields no embeddable file gets a local() rule instead. The renderer's font mode and its map of
 * used characters steer all of this.
 */
#include "renderer/svg/font_faces.h"

#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>
#include <hb-subset.h>
#include <hb.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fstream>
#endif

#include "base/base64.h"
#include "base/utf.h"
#include "platform/lazy_library.h"
#include "renderer/sfnt.h"
#include "renderer/svg/svg_fonts.h"

namespace drel::render {

namespace {

// Maps the spellings of a family to file names in order of preference. The spans only point at the
// constant arrays below, so a row owns nothing.
struct FileRow {
    std::span<const std::string_view> keys;
    std::span<const std::string_view> files;
};

// Each K array holds family names and the F array beside it the files to try. Some files are
// listed in two letter cases because file systems may distinguish them, and the later entries are
// other fonts that stand in for the named one.
constexpr std::string_view kBatangK[] = {"바탕", "Batang"};
constexpr std::string_view kBatangF[] = {"batang.ttc", "BATANG.TTC", "hamchob-r.ttf", "AppleMyungjo.ttf"};
constexpr std::string_view kDotumK[] = {"돋움", "Dotum"};
constexpr std::string_view kDotumF[] = {"dotum.ttc", "DOTUM.TTC", "hamchod-r.ttf", "AppleSDGothicNeo.ttc",
                                        "AppleGothic.ttf"};
constexpr std::string_view kGulimK[] = {"굴림", "Gulim"};
constexpr std::string_view kGulimF[] = {"gulim.ttc", "GULIM.TTC", "hamchod-r.ttf", "AppleSDGothicNeo.ttc",
                                        "AppleGothic.ttf"};
constexpr std::string_view kGungsuhK[] = {"궁서", "Gungsuh"};
constexpr std::string_view kGungsuhF[] = {"gungsuh.ttc", "GUNGSUH.TTC", "hamchob-r.ttf", "AppleMyungjo.ttf"};
constexpr std::string_view kGulimCheK[] = {"굴림체", "GulimChe"};
constexpr std::string_view kGulimCheF[] = {"gulim.ttc", "hamchod-r.ttf"};
constexpr std::string_view kBatangCheK[] = {"바탕체", "BatangChe"};
constexpr std::string_view kBatangCheF[] = {"batang.ttc", "hamchob-r.ttf"};
constexpr std::string_view kSaeK[] = {"새바탕", "새돋움", "새굴림", "새궁서"};
constexpr std::string_view kSaeF[] = {"hamchob-r.ttf", "hamchod-r.ttf", "AppleMyungjo.ttf", "AppleSDGothicNeo.ttc"};
constexpr std::string_view kHamBK[] = {"함초롬바탕", "함초롱바탕", "한컴바탕"};
constexpr std::string_view kHamBF[] = {"hamchob-r.ttf", "HBATANG.TTF", "AppleMyungjo.ttf"};
constexpr std::string_view kHamDK[] = {"함초롬돋움", "함초롱돋움", "한컴돋움"};
constexpr std::string_view kHamDF[] = {"hamchod-r.ttf", "HDOTUM.TTF", "AppleSDGothicNeo.ttc", "AppleGothic.ttf"};
constexpr std::string_view kShinK[] = {"HY신명조"};
constexpr std::string_view kShinF[] = {"HYSNMJ.TTF", "hamchob-r.ttf", "AppleMyungjo.ttf"};
constexpr std::string_view kHumanK[] = {"휴먼명조"};
constexpr std::string_view kHumanF[] = {"HYMJRE.TTF", "hamchob-r.ttf", "AppleMyungjo.ttf"};
constexpr std::string_view kGyeonMK[] = {"HY견명조", "HYMyeongJo-Extra"};
constexpr std::string_view kGyeonMF[] = {"HYMJRE.TTF", "AppleMyungjo.ttf", "Palatino.ttc"};
constexpr std::string_view kGyeonGK[] = {"HY견고딕", "HYGothic-Extra"};
constexpr std::string_view kGyeonGF[] = {"HYGTRE.TTF", "AppleSDGothicNeo.ttc", "AppleGothic.ttf"};
constexpr std::string_view kGraphicK[] = {"HY그래픽", "HY그래픽M", "HYGraphic-Medium"};
constexpr std::string_view kGraphicF[] = {"HYGPRM.TTF", "AppleSDGothicNeo.ttc", "AppleGothic.ttf"};
constexpr std::string_view kHeadK[] = {"HY헤드라인M", "HYHeadLine M", "HYHeadLine Medium"};
constexpr std::string_view kHeadF[] = {"H2HDRM.TTF", "AppleSDGothicNeo.ttc", "AppleGothic.ttf"};
constexpr std::string_view kMalgunK[] = {"맑은 고딕", "Malgun Gothic"};
constexpr std::string_view kMalgunF[] = {"malgun.ttf", "MalgunGothic.ttf", "AppleSDGothicNeo.ttc", "AppleGothic.ttf"};
constexpr std::string_view kPalatinoK[] = {"Palatino Linotype"};
constexpr std::string_view kPalatinoF[] = {"Palatino.ttc", "AppleMyungjo.ttf"};

// Rows are searched from the top and the first with a matching key is used, so a name repeated in
// a later row would never be reached there. A new pair of arrays has no effect until it is listed
// here.
constexpr FileRow kFileTable[] = {
    {kBatangK, kBatangF},   {kDotumK, kDotumF},       {kGulimK, kGulimF},       {kGungsuhK, kGungsuhF},
    {kGulimCheK, kGulimCheF}, {kBatangCheK, kBatangCheF}, {kSaeK, kSaeF},       {kHamBK, kHamBF},
    {kHamDK, kHamDF},       {kShinK, kShinF},         {kHumanK, kHumanF},       {kGyeonMK, kGyeonMF},
    {kGyeonGK, kGyeonGF},   {kGraphicK, kGraphicF},   {kHeadK, kHeadF},         {kMalgunK, kMalgunF},
    {kPalatinoK, kPalatinoF},
};

// A document's font name joined to a folder must stay a file name inside it.
bool is_safe_file_stem(std::string_view name) {
    if (name.empty()) return false;
    // A slash or backslash would lead into another folder and a colon can name a Windows drive.
    // The test for two dots is broad, so a harmless name such as "A..B" is refused too.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        return false;
    }
    // The name is checked by code point, not by byte: a control such as U+0085 is two bytes in
    // UTF-8, and its second byte also occurs within ordinary Korean letters.
    size_t pos = 0;
    while (pos < name.size()) {
        const char32_t c = base::decode_utf8(name, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    // The name later becomes a path through std::u8string, which expects well-formed UTF-8.
    return base::is_valid_utf8(name);
}

// Appends file names built from a family name. "Malgun Gothic" gives that name with four
// extensions, then "MalgunGothic" with three. A name that fails the check adds nothing.
void add_generated(std::vector<std::string>& out, std::string_view n) {
    if (!is_safe_file_stem(n)) return;
    for (std::string_view ext : {".ttf", ".otf", ".ttc", ".TTF"}) out.push_back(std::string(n) + std::string(ext));
    if (n.find(' ') != std::string_view::npos) {
        std::string c;
        for (char ch : n) {
            if (ch != ' ') c.push_back(ch);
        }
        // A name made only of spaces would otherwise leave bare extensions as file names.
        if (c.empty()) return;
        for (std::string_view ext : {".ttf", ".otf", ".ttc"}) out.push_back(c + std::string(ext));
    }
}


// Whole-file read of a regular file of at most `limit` bytes; a FIFO, a
// device or a folder is never opened for reading.
std::optional<std::vector<uint8_t>> read_regular_file(const std::filesystem::path& path, uint64_t limit) {
#ifndef _WIN32
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    struct stat st {};
    // The type and size are taken from the open descriptor, not from the path, so they describe
    // the very file that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= limit) {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        bool ok = true;
        // read may return fewer bytes than asked, so the loop continues until the buffer is full.
        // An interrupted call is repeated. An early end, as when the file shrinks, fails the whole
        // read instead of returning a partial font. An empty file gives an empty vector, not
        // nullopt.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            got += static_cast<size_t>(n);
        }
        if (ok) result = std::move(bytes);
    }
    ::close(fd);
    return result;
#else
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read counts as failure here as well.
    if (static_cast<size_t>(in.gcount()) != bytes.size()) return std::nullopt;
    return bytes;
#endif
}

// Reads a big-endian 16-bit value: bytes 01 90 give 400. Past the end it returns 0, which looks
// like a stored 0, so callers check the table size first where the difference matters.
uint16_t be16(std::span<const uint8_t> b, size_t at) {
    return at + 2 <= b.size() ? static_cast<uint16_t>((b[at] << 8) | b[at + 1]) : 0;
}

}  // namespace

// Lists the table's files first, then names generated from the family, then those from its
// aliases. The search takes the names in this order, so a known file is preferred to a guessed
// one.
std::vector<std::string> font_file_candidates(std::string_view family) {
    std::vector<std::string> out;
    if (!is_safe_file_stem(family)) return out;
    for (const FileRow& row : kFileTable) {
        bool hit = false;
        for (std::string_view k : row.keys) hit = hit || k == family;
        if (!hit) continue;
        for (std::string_view f : row.files) out.emplace_back(f);
        break;
    }
    add_generated(out, family);
    for (std::string_view alias : font_alias_names(family)) add_generated(out, alias);
    return out;
}

// The caller's folders come first and therefore win. The "ttfs" entries are relative to the
// working directory. Apart from the last one, folders are listed without checking that they exist;
// the search skips those it cannot query.
std::vector<std::filesystem::path> font_search_folders(std::span<const std::filesystem::path> font_paths) {
    std::vector<std::filesystem::path> folders(font_paths.begin(), font_paths.end());
    folders.emplace_back("ttfs/hwp");
    folders.emplace_back("ttfs/windows");
    folders.emplace_back("ttfs");
    folders.emplace_back("C:\\Windows\\Fonts");
    std::error_code ec;
    if (std::filesystem::exists("/mnt/c/Windows/Fonts", ec)) folders.emplace_back("/mnt/c/Windows/Fonts");
    return folders;
}

// A browser tries the sources from left to right, so the alias order is the order of preference.
// Aliases A and B give src: local("A"), local("B"); the family itself is the source only when it
// has no aliases. Names are escaped because they stand inside a quoted CSS string.
std::string local_font_face_rule(std::string_view family) {
    const std::vector<std::string_view> aliases = font_alias_names(family);
    std::string sources;
    if (aliases.empty()) {
        sources = fmt::format("local(\"{}\")", escape_css_string(family));
    } else {
        for (size_t i = 0; i < aliases.size(); ++i) {
            if (i) sources += ", ";
            sources += fmt::format("local(\"{}\")", escape_css_string(aliases[i]));
        }
    }
    return fmt::format("@font-face {{ font-family: \"{}\"; src: {}; }}\n", escape_css_string(family), sources);
}

namespace {

// HarfBuzz's subsetter (and HarfBuzz, FreeType and GLib with it) is opened
// the first time a font is cut down: most commands never embed one.
#define DREL_HB_FUNCTIONS(X) \
    X(hb_blob_create) \
    X(hb_blob_destroy) \
    X(hb_blob_get_data) \
    X(hb_face_create) \
    X(hb_face_destroy) \
    X(hb_face_reference_blob) \
    X(hb_set_add) \
    X(hb_subset_input_create_or_fail) \
    X(hb_subset_input_destroy) \
    X(hb_subset_input_unicode_set) \
    X(hb_subset_or_fail)

// Holds one function pointer for each name in the list above. A further HarfBuzz call has to be
// added to that list before subset_font can make it through this struct.
struct HarfBuzz {
    DREL_HB_FUNCTIONS(DREL_LAZY_MEMBER)
};

// Null when the library cannot be opened: the font is then not subset.
DREL_LAZY_LIBRARY_ACCESSOR(HarfBuzz, harfbuzz, DREL_HARFBUZZ_SUBSET_SONAME, DREL_HB_FUNCTIONS)

}  // namespace

// Returns the font reduced to the given characters, or nothing when the library is unavailable or
// the cut fails. The caller then embeds the font whole.
std::optional<std::vector<uint8_t>> subset_font(std::span<const uint8_t> bytes, const std::set<char32_t>& chars) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return std::nullopt;
    const HarfBuzz* hb = harfbuzz();
    if (hb == nullptr) return std::nullopt;
    // In read-only mode without a destroy callback the blob borrows the caller's bytes instead of
    // copying them. They must outlive the face, which is released before this function returns.
    hb_blob_t* blob = hb->hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb->hb_face_create(blob, 0);
    // The face holds its own reference to the blob, so this drops only the local one.
    hb->hb_blob_destroy(blob);
    hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
    std::optional<std::vector<uint8_t>> result;
    if (input != nullptr) {
        // The set belongs to the input and goes away with it, so it is not destroyed separately.
        hb_set_t* unicodes = hb->hb_subset_input_unicode_set(input);
        for (char32_t c : chars) hb->hb_set_add(unicodes, static_cast<hb_codepoint_t>(c));
        hb_face_t* sub = hb->hb_subset_or_fail(face, input);
        if (sub != nullptr) {
            hb_blob_t* out = hb->hb_face_reference_blob(sub);
            unsigned length = 0;
            const char* data = hb->hb_blob_get_data(out, &length);
            if (data != nullptr && length > 0) {
                // The data belongs to the output blob and must be copied before that blob is
                // released.
                result = std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(data),
                                              reinterpret_cast<const uint8_t*>(data) + length);
            }
            hb->hb_blob_destroy(out);
            hb->hb_face_destroy(sub);
        }
        hb->hb_subset_input_destroy(input);
    }
    hb->hb_face_destroy(face);
    return result;
}

// Appends one rule with inlined bytes. Every rejection comes before `out` is touched, so after
// false the caller can still write a different rule for the family.
bool append_font_data_face(std::string& out, std::string_view family, std::span<const uint8_t> bytes,
                           const std::set<char32_t>* subset_chars) {
    const auto face = text::sfnt::parse(bytes);
    if (!face || face->cmap.empty() || !face->has_os2) return false;
    const std::span<const uint8_t> os2 = face->os2;
    if (os2.size() < 2) return false;
    // Smallest OS/2 table size for versions 0 to 5, indexed by version: a version 1 table needs at
    // least 86 bytes. The check also guarantees that the reads at offsets 4 and 62 below lie
    // inside the table.
    static constexpr size_t kOs2Size[] = {78, 86, 96, 96, 96, 100};
    const uint16_t version = be16(os2, 0);
    if (version > 5 || os2.size() < kOs2Size[version]) return false;
    const uint16_t weight = be16(os2, 4);
    // Bit 0 of the selection flags marks an italic face.
    const uint16_t selection = be16(os2, 62);
    bool italic = (selection & 1) != 0;
    // A font may leave that bit unset and still be slanted. The post table holds the italic angle
    // as 16.16 fixed point, so -12 degrees is 0xFFF40000, and any nonzero angle counts as italic.
    if (!italic && face->has_post && face->post.size() >= 8) {
        const int32_t fixed = static_cast<int32_t>((static_cast<uint32_t>(be16(face->post, 4)) << 16) |
                                                   be16(face->post, 6));
        italic = fixed != 0;
    }
    std::optional<std::vector<uint8_t>> subset;
    if (subset_chars != nullptr) subset = subset_font(bytes, *subset_chars);
    // A failed subset falls back to the full bytes, which costs size but still renders.
    const std::span<const uint8_t> data = subset ? std::span<const uint8_t>(*subset) : bytes;
    out += fmt::format("@font-face {{ font-family: \"{}\"; font-weight: {}; font-style: {}; src: url(\"data:font/"
                       "opentype;base64,",
                       escape_css_string(family), weight, italic ? "italic" : "normal");
    base::append_base64(out, data);
    out += "\") format(\"opentype\"); }\n";
    return true;
}

// Writes a rule for each used family not in `written`. `total` adds up the raw file sizes before
// subsetting, so the page budget limits what is read, not the length of the CSS.
std::string append_font_file_faces(const SvgRenderer& r, std::span<const std::filesystem::path> font_paths,
                                   const std::set<std::string>& written) {
    std::string text;
    if (r.font_mode == SvgFontMode::Off) return text;
    uint64_t total = 0;
    for (const auto& [family, chars] : r.used_fonts) {
        // A family without any used characters needs no rule, and one already written from the
        // document's own fonts must not get a second.
        if (chars.empty() || written.contains(family)) continue;
        if (r.font_mode == SvgFontMode::Local) {
            text += local_font_face_rule(family);
            continue;
        }
        const std::vector<std::string> candidates = font_file_candidates(family);
        std::optional<std::filesystem::path> found;
        if (!candidates.empty()) {
            for (const std::filesystem::path& folder : font_search_folders(font_paths)) {
                std::error_code ec;
                (void)std::filesystem::status(folder, ec);
                if (ec) continue;
                // Folders form the outer loop, so a less preferred name in an early folder beats
                // the best name in a later one. The first hit ends the search; if that file then
                // proves unusable, the family gets a local() rule.
                for (const std::string& name : candidates) {
                    // Going through u8string makes the path read the name as UTF-8 whatever the
                    // platform's narrow encoding is.
                    std::filesystem::path p = folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
                    (void)std::filesystem::status(p, ec);
                    if (!ec) {
                        found = std::move(p);
                        break;
                    }
                }
                if (found) break;
            }
        }
        bool done = false;
        if (found) {
            std::error_code ec;
            const auto st = std::filesystem::status(*found, ec);
            if (!ec && std::filesystem::is_regular_file(st)) {
                const uint64_t size = std::filesystem::file_size(*found, ec);
                // With a budget of 100 and 70 already used, a file of 30 still fits and one of 31
                // does not. A family that is turned away does not stop later, smaller ones.
                if (!ec && size <= kFontFileLimit && total + size <= kFontPageBudget) {
                    // The limit is passed again because the file may have grown since it was
                    // measured. The subtraction cannot wrap, as `total` never exceeds the budget.
                    if (auto bytes = read_regular_file(*found, std::min(kFontFileLimit, kFontPageBudget - total))) {
                        // The bytes count against the budget even if the font is rejected on the
                        // next lines.
                        total += bytes->size();
                        const std::set<char32_t>* subset = r.font_mode == SvgFontMode::Embed ? &chars : nullptr;
                        done = append_font_data_face(text, family, *bytes, subset);
                    }
                }
            }
        }
        if (!done) text += local_font_face_rule(family);
    }
    return text;
}

std::string build_font_face_css(const SvgRenderer& r, std::span<const std::filesystem::path> font_paths,
                                std::span<const EmbeddedFontFile> embedded) {
    std::set<std::string> written;
    std::string embedded_text;
    // Off and Local never inline bytes, so the document's fonts are ignored in those modes.
    if (r.font_mode == SvgFontMode::Embed || r.font_mode == SvgFontMode::EmbedFull) {
        for (const EmbeddedFontFile& f : embedded) {
            if (!f.data) continue;
            auto it = r.used_fonts.find(f.family);
            if (it == r.used_fonts.end()) continue;
            const std::set<char32_t>* subset = r.font_mode == SvgFontMode::Embed ? &it->second : nullptr;
            // Only a success marks the family as written; a font that is rejected leaves it to the
            // file search. `written` is not consulted here, so several files of one family, such
            // as regular and bold, each get a rule.
            if (append_font_data_face(embedded_text, f.family, *f.data, subset)) written.insert(f.family);
        }
    }
    // Must run after the loop, since it depends on the finished `written` set.
    std::string text = append_font_file_faces(r, font_paths, written);
    text += embedded_text;
    return text;
}

}  // namespace drel::render
