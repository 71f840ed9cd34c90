/*
 * Prepares the fonts of one PDF export. Two fontconfig configuration texts are built as XML, one
 * to go before the system's configuration and one after it, and the document's fonts are written
 * as files into a private temporary folder. Both texts and the list of files go to the PDF module,
 * which gives back a handle. The families it then reports decide which names stand for serif,
 * sans-serif and monospace. Impl owns the handle and the folder, so both last as long as the
 * PdfFontDatabase.
 */
#include "renderer/pdf/pdf_fonts.h"

#include "base/ascii.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/utf.h"
#include "renderer/embedded_font.h"
#include "renderer/pdf/pdf_backend.h"

namespace drel::render {

namespace {

constexpr std::string_view kFixedFolders[] = {"ttfs", "ttfs/windows", "ttfs/hwp"};
constexpr std::string_view kWindowsFonts = "/mnt/c/Windows/Fonts";

// Paths and font names go into element text, where a raw ampersand or less-than sign would break
// the XML; a folder A&B is written as A&amp;B.
void append_xml_escaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
}

// A path fontconfig's configuration text can carry: valid UTF-8 without
// control characters (anything else would make the whole text unreadable).
bool usable_in_config(const std::string& s) {
    if (s.empty() || !base::is_valid_utf8(s)) return false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool is_folder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

// A relative folder is resolved against the working folder of the moment: with /work current, ttfs
// becomes /work/ttfs. A folder that is missing, or whose path the XML cannot carry, adds nothing
// and the build goes on.
void append_dir(std::string& xml, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(folder, ec);
    if (ec) return;
    const std::string text = abs.lexically_normal().string();
    if (!usable_in_config(text) || !is_folder(abs)) return;
    xml += "<dir>";
    append_xml_escaped(xml, text);
    xml += "</dir>\n";
}

// Generic names resolve to the Korean candidates first, in order; fontconfig
// takes the first one it has, as first_available_family does. These rules
// run before the system's own aliases, so they come first in the list.
void append_generic_rule(std::string& xml, std::string_view generic, const FamilyCandidates& candidates) {
    xml += "<match target=\"pattern\"><test qual=\"any\" name=\"family\"><string>";
    append_xml_escaped(xml, generic);
    xml += "</string></test><edit name=\"family\" mode=\"prepend\" binding=\"strong\">";
    for (std::string_view c : candidates) {
        xml += "<string>";
        append_xml_escaped(xml, c);
        xml += "</string>";
    }
    xml += "</edit></match>\n";
}

constexpr std::string_view kConfigHead =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
constexpr std::string_view kConfigTail = "</fontconfig>\n";

// Writes all bytes to a new file (never follows or reuses an existing one).
bool write_new_file(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A write error can surface as late as close, so a failing close makes the whole file count as
    // not written.
    if (::close(fd) != 0) ok = false;
    return ok;
}

std::filesystem::path make_private_folder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "drel-pdf-fonts-XXXXXX").string();
    // mkdtemp fills in the X characters in place, hence the writable string; an empty path tells
    // the caller that no folder could be made.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;  // mkdtemp makes it 0700
}

}  // namespace

struct PdfFontDatabase::Impl {
    const DrelPdfBackendApi* api = nullptr;
    void* fonts = nullptr;  // the module's configuration and font map
    std::filesystem::path embedded_folder;
    std::string serif, sans_serif, monospace;

    // The module's handle is closed before the files its configuration names are removed. The
    // error code overload keeps a failed removal from throwing out of the destructor.
    ~Impl() {
        if (api != nullptr && fonts != nullptr) api->fonts_close(fonts);
        if (!embedded_folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(embedded_folder, ec);
        }
    }
};

PdfFontDatabase::PdfFontDatabase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defaulted here because unique_ptr needs the complete Impl to
// delete it. After a move impl_ is null: family_names() then gives an empty list, while the other
// accessors dereference it and need a live object.
PdfFontDatabase::PdfFontDatabase(PdfFontDatabase&&) noexcept = default;
PdfFontDatabase& PdfFontDatabase::operator=(PdfFontDatabase&&) noexcept = default;
PdfFontDatabase::~PdfFontDatabase() = default;

namespace {

std::vector<std::string> families_of(const PdfFontDatabase::Impl* impl) {
    std::vector<std::string> out;
    if (impl == nullptr || impl->api == nullptr || impl->fonts == nullptr) return out;
    impl->api->fonts_families(
        impl->fonts, [](void* ctx, const char* name) { static_cast<std::vector<std::string>*>(ctx)->emplace_back(name); },
        &out);
    return out;
}

}  // namespace

std::vector<std::string> PdfFontDatabase::family_names() const { return families_of(impl_.get()); }

const std::string& PdfFontDatabase::serif() const { return impl_->serif; }
const std::string& PdfFontDatabase::sans_serif() const { return impl_->sans_serif; }
const std::string& PdfFontDatabase::monospace() const { return impl_->monospace; }
const std::filesystem::path& PdfFontDatabase::embedded_folder() const { return impl_->embedded_folder; }

// The order of the candidates decides, not that of the families, and the candidate's own spelling
// is returned: with batang and Noto Serif CJK KR installed, the serif answer is Batang.
std::string first_available_family(std::span<const std::string> families, const FamilyCandidates& candidates) {
    for (std::string_view c : candidates) {
        for (const std::string& f : families) {
            if (base::ascii_iequals(f, c)) return std::string(c);
        }
    }
    return std::string(candidates[0]);
}

std::vector<std::filesystem::path> split_font_dir_list(std::string_view value) {
    std::vector<std::filesystem::path> out;
    size_t start = 0;
    // The bound includes the size, so start ends the loop only once it is size + 1. The value
    // :/a::/b gives /a and /b, an empty value nothing.
    while (start <= value.size()) {
        size_t end = value.find(':', start);
        if (end == std::string_view::npos) end = value.size();
        if (end > start) out.emplace_back(std::string(value.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

PdfFontDatabase build_pdf_font_database(std::span<const std::filesystem::path> font_paths,
                                        std::span<const FontFileBytes> embedded_fonts) {
    auto impl = std::make_unique<PdfFontDatabase::Impl>();

    // 1. The document's own fonts, each face also named by its key. They are
    // scanned as application fonts (a folder would leave a cache file behind).
    std::string head(kConfigHead);
    std::vector<std::filesystem::path> embedded_files;
    for (size_t i = 0; i < embedded_fonts.size(); ++i) {
        const FontFileBytes& bytes = embedded_fonts[i];
        if (bytes.empty()) continue;
        // The folder is made at the first font that has bytes, so an export without such fonts
        // creates none. When it cannot be made, the build continues without the document's fonts.
        if (impl->embedded_folder.empty()) {
            impl->embedded_folder = make_private_folder();
            if (impl->embedded_folder.empty()) break;
        }
        const std::filesystem::path file = impl->embedded_folder / fmt::format("font-{:04}.ttf", i);
        if (!usable_in_config(file.string()) || !write_new_file(file, bytes)) continue;
        // The rule matches at scan time on the full path, so the key is added to the faces of this
        // one file. A familylang entry is added with it because fontconfig pairs family names and
        // languages by position.
        head += "<match target=\"scan\"><test name=\"file\"><string>";
        append_xml_escaped(head, file.string());
        head += "</string></test><edit name=\"family\" mode=\"prepend\"><string>";
        append_xml_escaped(head, text::embedded_font_key(bytes));
        head += "</string></edit><edit name=\"familylang\" mode=\"prepend\"><name>familylang</name></edit></match>\n";
        embedded_files.push_back(file);
    }
    append_generic_rule(head, "serif", kSerifCandidates);
    append_generic_rule(head, "sans-serif", kSansSerifCandidates);
    append_generic_rule(head, "monospace", kMonospaceCandidates);
    head += kConfigTail;

    // 2. The system's configuration (its folders, caches and rules) comes
    // between the two texts. 3. to 6. The fixed folders, DREL_FONT_DIR, the user's folders, the Windows folder.
    std::string tail(kConfigHead);
    // Caches of the extra folders go where the user's fontconfig caches go.
    tail += "<cachedir prefix=\"xdg\">fontconfig</cachedir>\n";
    for (std::string_view f : kFixedFolders) append_dir(tail, std::filesystem::path(f));
    if (const char* env = std::getenv("DREL_FONT_DIR")) {
        for (const auto& p : split_font_dir_list(env)) append_dir(tail, p);
    }
    for (const auto& p : font_paths) append_dir(tail, p);
    append_dir(tail, std::filesystem::path(kWindowsFonts));
    tail += kConfigTail;

    if (auto api = pdf_backend()) {
        std::vector<const char*> files;
        files.reserve(embedded_files.size());
        // These pointers look into embedded_files, which must not change until fonts_open has
        // returned.
        for (const auto& file : embedded_files) files.push_back(file.c_str());
        impl->api = *api;
        impl->fonts = impl->api->fonts_open(head.c_str(), tail.c_str(), files.data(), files.size());
    }
    // Without the module or a handle this list is empty, and each generic name falls back to its
    // first candidate.
    const std::vector<std::string> families = families_of(impl.get());
    impl->serif = first_available_family(families, kSerifCandidates);
    impl->sans_serif = first_available_family(families, kSansSerifCandidates);
    impl->monospace = first_available_family(families, kMonospaceCandidates);
    return PdfFontDatabase(std::move(impl));
}

}  // namespace drel::render
