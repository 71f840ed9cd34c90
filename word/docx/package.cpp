/*
 * Reads a ZIP archive into a map of named parts, answers questions about those parts, and writes a
 * list of parts back as an archive. Opening checks limits and names first, so later lookups work
 * on names without leading slashes; content types and relationships are then parsed on demand from
 * the map. Problems confined to one entry or one declaration part become warnings, while broken
 * containers and exceeded limits end the whole call with an error. Resolving and building
 * relationship targets are counterparts, and the same name check guards both reading and writing.
 */
#include "docx/package.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"

namespace tressel::docx {
namespace {

using drel::platform::ZipFault;

// Both sides of every folded comparison must pass through this function: PartMap's index and the
// content-type maps store its output as keys and are searched with it.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = drel::base::ascii_lower(c);
    return out;
}

// The result views the caller's storage, so it must not outlive it. A text of slashes alone
// becomes empty, which the relationship functions take as the package itself.
std::string_view strip_leading_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

// The ZIP layer's failures in the words users see inside ZipInvalid and the
// warnings.
std::string zip_layer_text(ZipFault fault, std::string_view detail) {
    switch (fault) {
        case ZipFault::Io: return "i/o error";
        case ZipFault::Invalid: return fmt::format("invalid Zip archive: {}", detail);
        case ZipFault::Unsupported: return fmt::format("unsupported Zip archive: {}", detail);
        case ZipFault::NotFound: return "specified file not found in archive";
        case ZipFault::WrongPassword: return "provided password is incorrect";
    }
    // Reached only for a value outside the listed faults. The switch has no default, so a compiler
    // can still warn when an enumerator is not handled.
    return fmt::format("invalid Zip archive: {}", detail);
}

void emit(const WarningSink& warn, const std::string& text) {
    // Calling an empty std::function throws std::bad_function_call, so a missing sink has to be
    // tested for.
    if (warn) warn(text);
}

// No copy is made: the view is valid only while some handle keeps the bytes alive, and the handle
// must not be null.
std::string_view as_text(const PartBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

}  // namespace

// ---------------------------------------------------------------------------
// PartMap

void PartMap::insert(std::string name, PartBytes bytes) {
    auto it = parts_.find(name);
    // Replacing only the bytes keeps the existing key, so the pointer held in folded_ stays
    // correct and the index needs no update.
    if (it != parts_.end()) {
        it->second = std::move(bytes);
        return;
    }
    it = parts_.emplace(std::move(name), std::move(bytes)).first;
    // std::map nodes do not move when others are inserted, so the index can point at the key
    // instead of copying it.
    const std::string* key = &it->first;
    auto [slot, added] = folded_.try_emplace(ascii_lower(*key), key);
    // Keeps the smallest name whatever the insertion order: of "word/Document.xml" and
    // "word/document.xml" the first wins, because 'D' (0x44) sorts before 'd' (0x64).
    if (!added && *key < *slot->second) slot->second = key;
}

PartBytes PartMap::get(std::string_view name) const {
    auto it = parts_.find(name);
    return it == parts_.end() ? nullptr : it->second;
}

const std::string* PartMap::find_folded(std::string_view name) const {
    auto it = folded_.find(ascii_lower(name));
    return it == folded_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Opening

bool is_safe_part_name(std::string_view name) {
    // UTF-8 validity comes first because the C1 test below relies on it: in valid text 0xC2 is
    // always a lead byte followed by 0x80..0xBF, so testing for at most 0x9F is enough.
    if (name.empty() || !drel::base::is_valid_utf8(name)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') return false;
        // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<uint8_t>(name[i + 1]) <= 0x9F) return false;
    }
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view seg = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        // An empty segment covers a leading, doubled or trailing slash alike: "/a", "a//b" and
        // "a/" all fail here. The last segment is tested too, before the loop can return true.
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::expected<PartMap, DocxError> open_package(std::span<const uint8_t> bytes, const WarningSink& warn) {
    using drel::platform::ZipArchive;
    using drel::platform::ZipReadErrorKind;
    auto zip = ZipArchive::open_classified(bytes);
    if (!zip) return std::unexpected(DocxError::zip_invalid(zip_layer_text(zip.error().fault, zip.error().detail)));
    // The count is checked before any entry is looked at, so an oversized archive costs no
    // per-entry work.
    const size_t count = zip->entry_count();
    if (count > kPackageMaxEntries)
        return std::unexpected(DocxError::limit_exceeded(fmt::format("{} zip entries", count)));
    // Every byte inflated counts, a read that fails afterwards included, so
    // entries that inflate and then fail their checksum cannot go on forever.
    zip->set_inflate_budget(kPackageBudgetBytes);

    PartMap parts;
    for (size_t i = 0; i < count; ++i) {
        auto info = zip->entry_info(i);
        if (!info) {
            emit(warn, fmt::format("docx: skipping unreadable zip entry {}: {}", i,
                                   zip_layer_text(ZipFault::Invalid, info.error())));
            continue;
        }
        // Methods 0 (stored) and 8 (deflate) are the only ones accepted. An entry refused here is
        // skipped before its name or size is examined, so it cannot trigger a limit error.
        if (info->encrypted || (info->method != 0 && info->method != 8)) {
            const std::string why = info->encrypted
                                        ? std::string("encrypted entry without a password")
                                        : fmt::format("compression method {} not supported",
                                                      drel::platform::zip_method_name(info->method));
            emit(warn, fmt::format("docx: skipping unreadable zip entry {}: {}", i,
                                   zip_layer_text(ZipFault::Unsupported, why)));
            continue;
        }
        const std::string raw = zip->entry_name(i);
        if (raw.ends_with('/') || raw.ends_with('\\')) continue;  // a folder
        // `name` is a view into `raw`, which therefore has to live until the part is inserted at
        // the end of the iteration.
        const std::string_view name = strip_leading_slashes(raw);
        // A name that could not be written back safely (a path that climbs,
        // a control character) is no part of ours.
        if (!is_safe_part_name(name)) {
            emit(warn, fmt::format("docx: skipping unreadable zip entry {}: {}", i,
                                   zip_layer_text(ZipFault::Invalid, "unsafe entry name")));
            continue;
        }
        // The declared size can reject a part before anything is inflated. It may also understate
        // the truth, so the read below gets the same cap. Both limits end the opening instead of
        // skipping the entry.
        if (info->size > kPackageMaxPartBytes)
            return std::unexpected(
                DocxError::limit_exceeded(fmt::format("part {} declares {} bytes", name, info->size)));
        auto data = zip->read(i, kPackageMaxPartBytes);
        if (!data) {
            const auto& e = data.error();
            // Limit failures abort the package; the other kinds drop just this entry. The total
            // budget equals two parts of the maximum size (2 x 268,435,456 = 536,870,912), so it
            // can run out on a small part, and the message then names the part being read at that
            // moment. Each `continue` goes on with the next zip entry, so `data` is not
            // dereferenced after these failures.
            switch (e.kind) {
                case ZipReadErrorKind::TooLarge:
                case ZipReadErrorKind::BudgetExhausted:
                    return std::unexpected(
                        DocxError::limit_exceeded(fmt::format("part {} decompresses past the size limit", name)));
                case ZipReadErrorKind::Unopenable:
                case ZipReadErrorKind::Missing:
                    emit(warn, fmt::format("docx: skipping unreadable zip entry {}: {}", i,
                                           zip_layer_text(e.fault, e.message)));
                    continue;
                case ZipReadErrorKind::Corrupt:
                    emit(warn, fmt::format("docx: zip entry {} unreadable: {}", name, e.message));
                    continue;
            }
        }
        // Names are compared after their slashes are stripped, so "/word/a.xml" and "word/a.xml"
        // are the same part and the later entry replaces the earlier one.
        parts.insert(std::string(name), std::make_shared<const std::vector<uint8_t>>(std::move(*data)));
    }
    return parts;
}

PartBytes find_part(const PartMap& parts, std::string_view name) {
    name = strip_leading_slashes(name);
    // The exact match has to be tried first: when two names differ only in case, the folded index
    // knows just the smaller of them and would hide the other.
    if (PartBytes exact = parts.get(name)) return exact;
    const std::string* folded = parts.find_folded(name);
    return folded ? parts.get(*folded) : nullptr;
}

// The two layers keep different outcomes apart: an empty optional means there is no such part,
// while an error inside it means the part exists but could not be read. Callers stay silent on the
// first and warn on the second.
std::optional<std::expected<XmlElement, DocxError>> read_part_xml(const PartMap& parts, std::string_view name) {
    // The local handle keeps the bytes alive while the parser reads the view made from them.
    PartBytes bytes = find_part(parts, name);
    if (!bytes) return std::nullopt;
    return read_xml_limited(as_text(bytes));
}

std::optional<std::expected<XmlElement, DocxError>> read_part_xml(const PartMap& parts, std::string_view name,
                                                                  XmlReadNotes& notes) {
    PartBytes bytes = find_part(parts, name);
    if (!bytes) return std::nullopt;
    return read_xml_limited(as_text(bytes), {}, notes);
}

// ---------------------------------------------------------------------------
// Content types

ContentTypes read_content_types(const PartMap& parts, const WarningSink& warn) {
    ContentTypes types;
    auto root = read_part_xml(parts, "[Content_Types].xml");
    if (!root) return types;
    // `root` tests the optional and `*root` the expected inside it; the order matters because the
    // second test dereferences the first.
    if (!*root) {
        emit(warn, fmt::format("docx: ignoring unreadable [Content_Types].xml: {}", fmt_docx_error(root->error())));
        return types;
    }
    for (const XmlNode& node : (*root)->children) {
        const XmlElement* e = node.element();
        if (!e) continue;
        // PartName is preferred when an element carries both attributes. An element without a key
        // or without a ContentType is ignored without a warning.
        auto key = xml_attr(*e, "PartName");
        if (!key) key = xml_attr(*e, "Extension");
        auto value = xml_attr(*e, "ContentType");
        if (!key || !value) continue;
        // Only the local name "Override" selects the part-name map; an element of any other name
        // that has the attributes counts as a default.
        auto& map = xml_local_name(e->name) == "Override" ? types.overrides : types.defaults;
        // try_emplace makes the first declaration win. Keys are folded first, so
        // "/word/Document.xml" and "/word/document.xml" compete for one slot.
        map.try_emplace(ascii_lower(strip_leading_slashes(*key)), *value);
    }
    return types;
}

// An override for the exact part beats the default for its extension. For "word/media/Image1.PNG"
// the lookup tries "word/media/image1.png", then "png". A name without a dot has no default to
// fall back on.
std::optional<std::string> content_type_of(const ContentTypes& types, std::string_view part_name) {
    const std::string name = ascii_lower(strip_leading_slashes(part_name));
    if (auto it = types.overrides.find(name); it != types.overrides.end()) return it->second;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    if (auto it = types.defaults.find(name.substr(dot + 1)); it != types.defaults.end()) return it->second;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Relationships

std::string relationships_part_name(std::string_view source) {
    source = strip_leading_slashes(source);
    // "word/document.xml" becomes "word/_rels/document.xml.rels". A source without a folder, the
    // empty package name included, takes the form below.
    if (auto split = split_part_path(source)) return fmt::format("{}/_rels/{}.rels", split->first, split->second);
    return fmt::format("_rels/{}.rels", source);
}

std::string resolve_relationship_target(std::string_view source, std::string_view target) {
    source = strip_leading_slashes(source);
    // The fragment is cut before splitting, so a slash or ".." after '#' cannot affect the path.
    // Without a '#', find gives npos and the whole target stays.
    target = target.substr(0, target.find('#'));
    std::vector<std::string_view> stack;
    // Appends the path's segments to the stack and drops empty ones. With `climb` false, "." and
    // ".." are kept as plain names, so the source folder is taken literally; only the target may
    // navigate.
    auto walk = [&stack](std::string_view path, bool climb) {
        size_t start = 0;
        // `<=` lets the final segment through; `start` then becomes size + 1 and ends the loop.
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            if (slash == std::string_view::npos) slash = path.size();
            const std::string_view seg = path.substr(start, slash - start);
            if (seg == ".." && climb) {
                // A ".." at the root is ignored, so no target can climb out of the package.
                if (!stack.empty()) stack.pop_back();
            } else if (!seg.empty() && (seg != "." || !climb)) {
                stack.push_back(seg);
            }
            start = slash + 1;
        }
    };
    // A target with a leading '/' starts at the package root, others in the source's folder. From
    // "word/document.xml", "media/a.png" gives "word/media/a.png" and "../customXml/b.xml" gives
    // "customXml/b.xml".
    if (!target.starts_with('/')) {
        if (auto split = split_part_path(source)) walk(split->first, false);
    }
    walk(target, true);
    std::string out;
    for (size_t i = 0; i < stack.size(); ++i) {
        if (i) out += '/';
        out += stack[i];
    }
    return out;
}

std::vector<Relationship> read_relationships(const PartMap& parts, std::string_view source, const WarningSink& warn) {
    std::vector<Relationship> rels;
    source = strip_leading_slashes(source);
    const std::string rels_name = relationships_part_name(source);
    auto root = read_part_xml(parts, rels_name);
    if (!root) return rels;
    if (!*root) {
        emit(warn,
             fmt::format("docx: ignoring unreadable relationships {}: {}", rels_name, fmt_docx_error(root->error())));
        return rels;
    }
    for (const XmlNode& node : (*root)->children) {
        const XmlElement* e = node.element();
        if (!e || xml_local_name(e->name) != "Relationship") continue;
        auto id = xml_attr(*e, "Id");
        auto target = xml_attr(*e, "Target");
        // Both attributes are required, and an entry lacking either is dropped silently. Repeated
        // ids are all kept, and find_relationship then returns the first.
        if (!id || !target) continue;
        Relationship rel;
        rel.id = *id;
        auto mode = xml_attr(*e, "TargetMode");
        rel.external = mode && drel::base::ascii_iequals(*mode, "External");
        // External targets bypass the resolver, which would cut their fragment and collapse the
        // "//" after a scheme.
        rel.target = rel.external ? std::string(*target) : resolve_relationship_target(source, *target);
        if (auto type = xml_attr(*e, "Type")) rel.rel_type = *type;
        rels.push_back(std::move(rel));
    }
    return rels;
}

// The pointer leads into the caller's storage and becomes invalid when that list is destroyed or
// reallocated. Ids are compared with case significant.
const Relationship* find_relationship(std::span<const Relationship> rels, std::string_view id) {
    for (const Relationship& r : rels)
        if (r.id == id) return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Path functions

bool part_names_match(std::string_view a, std::string_view b) {
    // This is looser than equality: "word/header1.xml" also matches "other/header1.xml". A text
    // without a slash is compared whole, and case counts.
    if (a == b) return true;
    auto last = [](std::string_view s) {
        const size_t slash = s.rfind('/');
        return slash == std::string_view::npos ? s : s.substr(slash + 1);
    };
    return last(a) == last(b);
}

// Both halves view `name` and exclude the slash itself. "/a.xml" yields an empty folder, which
// differs from the none returned for "a.xml".
std::optional<std::pair<std::string_view, std::string_view>> split_part_path(std::string_view name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::pair{name.substr(0, slash), name.substr(slash + 1)};
}

std::string relative_part_target(std::string_view source, std::string_view target) {
    auto segments = [](std::string_view s) {
        std::vector<std::string_view> out;
        size_t start = 0;
        while (start <= s.size()) {
            size_t slash = s.find('/', start);
            if (slash == std::string_view::npos) slash = s.size();
            if (slash > start) out.push_back(s.substr(start, slash - start));
            start = slash + 1;
        }
        return out;
    };
    const auto src = segments(source);
    const auto dst = segments(target);
    // The last segment of the source is its file name and not a folder to climb out of. The empty
    // test prevents the unsigned subtraction from wrapping.
    const size_t folders = src.empty() ? 0 : src.size() - 1;
    // Leaving out the target's last segment keeps its file name from being consumed as a shared
    // folder, so the result still names the file.
    const size_t comparable = std::min(folders, dst.empty() ? 0 : dst.size() - 1);
    size_t shared = 0;
    while (shared < comparable && src[shared] == dst[shared]) ++shared;
    std::string out;
    // One ".." for each source folder that is not shared. From "word/charts/c.xml" to
    // "word/media/a.png", folders is 2 and shared is 1, giving "../media/a.png".
    for (size_t i = shared; i < folders; ++i) out += out.empty() ? ".." : "/..";
    for (size_t i = shared; i < dst.size(); ++i) {
        if (!out.empty()) out += '/';
        out += dst[i];
    }
    const std::string_view first = std::string_view(out).substr(0, out.find('/'));
    // A colon in the first segment would make a URI parser read the text before it as a scheme, so
    // "a:b.xml" is stored as "./a:b.xml". resolve_relationship_target drops the "." again.
    if (first.find(':') != std::string_view::npos) out.insert(0, "./");
    return out;
}

// ---------------------------------------------------------------------------
// Fingerprints

void FnvHasher::feed(std::string_view bytes) {
    // FNV-1a xors before it multiplies, and the product wraps modulo 2^64 by design. The cast
    // matters where char is signed: a byte above 0x7F would otherwise be sign-extended and flip
    // the upper bits. State carries over between calls, so feeding "a" then "b" equals feeding
    // "ab".
    for (char c : bytes) {
        hash_ ^= static_cast<uint8_t>(c);
        hash_ *= 0x100000001b3ull;
    }
}

// Hashing decimal text makes the result independent of integer width and byte order; the number 5
// and the text "5" hash alike.
void FnvHasher::render(int64_t v) { feed(fmt::format("{}", v)); }
void FnvHasher::render(uint64_t v) { feed(fmt::format("{}", v)); }

std::string FnvHasher::hex() const { return fmt::format("{:016x}", hash_); }

// ---------------------------------------------------------------------------
// Writing

std::expected<std::vector<uint8_t>, DocxError> write_zip_package(std::span<const PackageEntry> parts,
                                                                 PackageWriteOptions options) {
    using drel::platform::ZipMethod;
    drel::platform::ZipWriter zip(options.level);
    // The set holds views of the callers' names, which stay in place for the whole call.
    // Comparison is by exact bytes, so names differing only in case may both be written.
    std::unordered_set<std::string_view> seen;
    seen.reserve(parts.size());
    for (const PackageEntry& part : parts) {
        // Unlike open_package, nothing is stripped here: a name with a leading '/' has an empty
        // first segment and fails the whole write.
        if (!is_safe_part_name(part.name))
            return std::unexpected(DocxError::zip_invalid(zip_layer_text(ZipFault::Invalid, "unsafe entry name")));
        if (!seen.insert(part.name).second)
            return std::unexpected(DocxError::zip_invalid(
                zip_layer_text(ZipFault::Invalid, fmt::format("duplicate entry name {}", part.name))));
        // The lowered copy serves only the extension tests; the archive gets the name as given.
        // These picture formats are already compressed, so deflating them again would gain little.
        const std::string lower = ascii_lower(part.name);
        const bool picture = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
                             lower.ends_with(".gif") || lower.ends_with(".webp");
        // Already deflated bytes go in as they are, even for a picture name. The CRC-32 and
        // original size are passed along from the caller and not computed here, so they must
        // describe the uncompressed part.
        if (part.deflated_from)
            zip.add_precompressed(part.name, part.bytes, ZipMethod::Deflated, part.deflated_from->first,
                                  part.deflated_from->second);
        else
            zip.add(part.name, part.bytes, picture ? ZipMethod::Stored : ZipMethod::Deflated);
    }
    auto out = zip.finish();
    if (!out) return std::unexpected(DocxError::zip_invalid(zip_layer_text(ZipFault::Unsupported, out.error())));
    // The explicit move hands the archive's buffer to the result instead of copying it, since
    // `*out` is not a plain local that would be moved automatically.
    return std::move(*out);
}

}  // namespace tressel::docx
