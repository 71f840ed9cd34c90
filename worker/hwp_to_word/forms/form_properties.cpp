/*
 * Turns the text properties of a form object into typed values: flags, lengths, alignments, a
 * placement and the entries of a list. List entries come from numbered properties first; only when
 * there are none is the document's script searched for InsertString calls made on the form's name.
 * The script is inflated, converted to UTF-8 and split into calls once, then held in a cache that
 * the caller owns, so that further forms just look up their name. Entries from either source pass
 * the same limits. A malformed script line is skipped, whereas a malformed length or an exceeded
 * limit is an error.
 */
#include "worker/hwp_to_word/forms/form_properties.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "base/inflate.h"
#include "base/utf.h"

namespace mirn::hwp_to_word {

namespace {

// Null means that the key is missing, which callers treat differently from an empty value. The
// pointer refers into the map and lasts only as long as the entry does.
const std::string* find_property(const FormProperties& p, std::string_view key) {
    auto it = p.find(std::string(key));
    return it == p.end() ? nullptr : &it->second;
}

// Leading Unicode white space of `s` from `pos`.
size_t skip_white(std::string_view s, size_t pos) {
    // Decodes whole characters because white space such as U+3000 takes several bytes. The result
    // is the size of the text when nothing but white space is left.
    while (pos < s.size()) {
        size_t next = pos;
        const char32_t c = drel::base::decode_utf8(s, next);
        if (!drel::base::is_unicode_white_space(c)) break;
        pos = next;
    }
    return pos;
}

std::string_view trim_end_white(std::string_view s) {
    // Trims from the end by re-trimming the whole text: white space is rare
    // and short here.
    const std::string_view t = drel::base::trim_unicode_white_space(s);
    // Returns early so that the pointer arithmetic below is done just for a view that lies inside
    // the text. Leading white space is kept: two blanks, "Combo1" and a blank give a length of 2 +
    // 6 = 8.
    if (t.empty()) return {};
    return s.substr(0, static_cast<size_t>(t.data() - s.data()) + t.size());
}

// The whole text must be a number. from_chars takes a minus sign but no plus, so the plus is
// removed by hand, and a second sign after it is refused because "+-5" would otherwise pass as -5.
bool parse_i64(std::string_view s, int64_t& out) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-') || s.starts_with('+')) return false;
    }
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One call of a script line at the occurrence of ".InsertString" at `at`.
std::optional<FormScript::Call> parse_call(std::string_view line, size_t start, size_t at) {
    static constexpr std::string_view kInsert = ".InsertString";
    FormScript::Call call;
    // Starts at the line's first character that is not white space, so code that stands earlier on
    // the line becomes part of the prefix.
    call.prefix = std::string(line.substr(start, at - start));
    size_t pos = skip_white(line, at + kInsert.size());
    if (pos >= line.size() || line[pos] != '(') return std::nullopt;
    pos = skip_white(line, pos + 1);
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    const size_t open = pos + 1;
    // A backslash takes the next character with it, so an escaped quote does not end the text. The
    // step of 2 can carry the position past the end of the line, hence the test with >= below.
    size_t close = open;
    while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
    if (close >= line.size()) return std::nullopt;
    auto text = decode_json_string_content(line.substr(open, close - open));
    if (!text) return std::nullopt;
    call.text = std::move(*text);
    pos = skip_white(line, close + 1);
    if (pos >= line.size() || line[pos] != ',') return std::nullopt;
    // The search starts after the comma, so a parenthesis inside the quoted text does no harm.
    const size_t paren = line.find(')', pos + 1);
    if (paren == std::string_view::npos) return std::nullopt;
    const std::string_view index_text = drel::base::trim_unicode_white_space(line.substr(pos + 1, paren - pos - 1));
    // An index of -1 is allowed and means the end of the list; smaller ones make the call invalid.
    if (!parse_i64(index_text, call.index) || call.index < -1) return std::nullopt;
    return call;
}

// Exceeding a limit is an error; the list is never cut short. Text lengths are counted in bytes of
// UTF-8.
Result<std::vector<doc::ListItem>> finish_items(std::vector<doc::ListItem> items) {
    if (items.size() > kFormListItemLimit) return fail("FORM_LIST_LIMIT");
    for (const auto& i : items)
        if (i.display.size() > kFormListTextLimit || i.value.size() > kFormListTextLimit) return fail("FORM_LIST_LIMIT");
    return items;
}

std::vector<doc::ListItem> items_from_properties(const model::FormObject& form) {
    static constexpr std::string_view kItem = "listItem";
    // Keyed by number, so that listItem10 comes after listItem2. Gaps in the numbering are closed
    // when the entries are copied out.
    std::map<uint64_t, doc::ListItem> by_number;
    for (const auto& [key, value] : form.properties) {
        if (key.size() <= kItem.size() || !key.starts_with(kItem)) continue;
        std::string_view digits = std::string_view(key).substr(kItem.size());
        if (digits.starts_with('+')) digits.remove_prefix(1);
        // This also passes over the listItemDisplay keys, which begin with the same word but do
        // not go on with digits.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        uint64_t n = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // A number too large for 64 bits is skipped, not reported.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) continue;
        doc::ListItem item;
        item.value = value;
        // The display key is built from the parsed number, so listItem01 looks for
        // listItemDisplay1. Without a display text the value is shown.
        const std::string* display = find_property(form.properties, "listItemDisplay" + std::to_string(n));
        item.display = display ? *display : value;
        by_number[n] = std::move(item);
    }
    std::vector<doc::ListItem> out;
    out.reserve(by_number.size());
    for (auto& [n, item] : by_number) out.push_back(std::move(item));
    return out;
}

// Collects the calls made on this form's name and puts them in order of their index. The pointers
// refer into the script, which must outlive them; the items returned are copies.
Result<std::vector<doc::ListItem>> items_from_script(const model::FormObject& form, const FormScript& script) {
    std::vector<const FormScript::Call*> taken;
    for (const FormScript::Call* call : script.calls_for(form.name)) {
        // Tested before the call is added, so a list of exactly the limit passes and the next
        // entry fails.
        if (taken.size() >= kFormListItemLimit) return fail("FORM_LIST_LIMIT");
        if (call->text.size() > kFormListTextLimit) return fail("FORM_LIST_LIMIT");
        taken.push_back(call);
    }
    // The stable sort keeps script order among equal indexes, and -1 sorts as the largest number.
    // Calls A at 0, B at -1, C at 0 and D at 1 come out as A, C, D, B.
    std::stable_sort(taken.begin(), taken.end(), [](const FormScript::Call* a, const FormScript::Call* b) {
        // -1 puts an entry at the end.
        const auto key = [](int64_t i) { return i == -1 ? std::numeric_limits<int64_t>::max() : i; };
        return key(a->index) < key(b->index);
    });
    std::vector<doc::ListItem> items;
    items.reserve(taken.size());
    for (const auto* call : taken) items.push_back(doc::ListItem{call->text, call->text});
    return items;
}

const model::DocumentExtraEntry* find_script(const std::vector<model::DocumentExtraEntry>& entries) {
    for (const auto& e : entries) {
        // Leading slashes are ignored, so the entry is found whether or not its name starts at the
        // root.
        std::string_view n = e.name;
        while (n.starts_with('/')) n.remove_prefix(1);
        if (n == "Scripts/DefaultJScript") return &e;
    }
    return nullptr;
}

}  // namespace

// A property that is present but empty gives the empty text, not the fallback.
std::string form_text_property(const FormProperties& p, std::string_view key, std::string_view fallback) {
    const std::string* v = find_property(p, key);
    return v ? *v : std::string(fallback);
}

bool form_bool_property(const FormProperties& p, std::string_view key, bool fallback) {
    const std::string* v = find_property(p, key);
    if (!v) return fallback;
    // Case and surrounding white space do not matter, so " FALSE " is false. Any text outside the
    // list below counts as true, and an empty value is false even where the fallback is true.
    std::string t(drel::base::trim_unicode_white_space(*v));
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return !(t.empty() || t == "0" || t == "no" || t == "off" || t == "false");
}

// A length in hundredths of a point, returned in points: "2834" gives 28.34. A missing property is
// 0, while an empty value, white space, a decimal point or any other stray character is
// INVALID_FORM_POSITION.
Result<float> form_length_property(const FormProperties& p, std::string_view key) {
    const std::string* v = find_property(p, key);
    std::string_view s = v ? std::string_view(*v) : std::string_view("0");
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fail("INVALID_FORM_POSITION");
    uint64_t magnitude = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return fail("INVALID_FORM_POSITION");
    int64_t value = 0;
    if (negative) {
        if (magnitude > uint64_t{1} << 63) return fail("INVALID_FORM_POSITION");
        // The magnitude 2^63 has no positive counterpart in int64_t, so it is mapped by hand
        // instead of being negated.
        value = magnitude == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail("INVALID_FORM_POSITION");
        value = static_cast<int64_t>(magnitude);
    }
    if (value < -2147483648LL || value > 4294967295LL) return fail("INVALID_FORM_POSITION");
    // Negative lengths may also come as unsigned 32-bit numbers, so the upper half of that range
    // wraps round: 4294966296 becomes -1000 and then -10 pt.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    return static_cast<float>(low) / 100.0f;
}

// The comparison is exact, in upper case. LEFT, TOP and unknown words give no alignment, which
// leaves the position to the offset.
std::optional<doc::AnchorAlign> form_align_property(const FormProperties& p, std::string_view key) {
    const std::string* v = find_property(p, key);
    if (!v) return std::nullopt;
    if (*v == "CENTER") return doc::AnchorAlign::Center;
    if (*v == "RIGHT" || *v == "BOTTOM") return doc::AnchorAlign::End;
    if (*v == "INSIDE") return doc::AnchorAlign::Inside;
    if (*v == "OUTSIDE") return doc::AnchorAlign::Outside;
    return std::nullopt;
}

doc::RelativeFrom form_rel_property(const FormProperties& p, std::string_view key, doc::RelativeFrom fallback) {
    const std::string* v = find_property(p, key);
    if (!v) return fallback;
    // The words do not match one to one: PAGE here is the area inside the margins, and the whole
    // sheet is called PAPER.
    if (*v == "PAGE") return doc::RelativeFrom::Margin;
    if (*v == "PARA") return doc::RelativeFrom::Paragraph;
    if (*v == "COLUMN") return doc::RelativeFrom::Column;
    if (*v == "PAPER") return doc::RelativeFrom::Page;
    return fallback;
}

// Reads the whole placement even for a form that is treated as a character, so a malformed offset
// or margin makes an inline form fail too.
Result<doc::Float> read_form_placement(const model::FormObject& form) {
    const FormProperties& p = form.properties;
    doc::Float f;
    const bool as_char = form_bool_property(p, "PosTreatAsChar", true);
    f.h_rel = form_rel_property(p, "PosHorzRelTo", doc::RelativeFrom::Column);
    f.v_rel = form_rel_property(p, "PosVertRelTo", doc::RelativeFrom::Paragraph);
    auto x = form_length_property(p, "PosHorzOffset");
    if (!x) return std::unexpected(x.error());
    auto y = form_length_property(p, "PosVertOffset");
    if (!y) return std::unexpected(y.error());
    f.h_align = form_align_property(p, "PosHorzAlign");
    f.v_align = form_align_property(p, "PosVertAlign");
    float margins[4];
    const std::string_view keys[4] = {"OutMarginLeft", "OutMarginRight", "OutMarginTop", "OutMarginBottom"};
    for (int i = 0; i < 4; ++i) {
        auto m = form_length_property(p, keys[i]);
        if (!m) return std::unexpected(m.error());
        margins[i] = *m;
    }
    const bool allow_overlap = form_bool_property(p, "PosAllowOverlap", true);
    f.wrap = as_char ? doc::WrapKind::Inline : doc::WrapKind::Square;
    f.x = *x;
    f.y = *y;
    // The result has one distance for both sides, so the larger margin is used: 1.5 on the left
    // and 3 on the right give 3. Negative margins become 0.
    f.dist = std::max(std::max(margins[0], margins[1]), 0.0f);
    f.dist_top = std::max(margins[2], 0.0f);
    f.dist_bottom = std::max(margins[3], 0.0f);
    f.disallow_overlap = !allow_overlap;
    f.alt.text = form.name;
    return f;
}

// Decodes what stands between the quotes of a JSON string. A raw control character, an unknown
// escape or a cut-off one gives nullopt, which makes parse_call drop the call. Unpaired surrogates
// do not fail but become U+FFFD.
std::optional<std::string> decode_json_string_content(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::optional<char16_t> high;  // a high surrogate escape waiting for its low half
    // Has to run before anything else is appended, so that the replacement for an unpaired high
    // surrogate lands in its own place in the text.
    auto flush_high = [&] {
        if (high) drel::base::append_utf8(out, U'\uFFFD');
        high.reset();
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20) return std::nullopt;
        if (c != '\\') {
            flush_high();
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) return std::nullopt;
        const char e = s[i + 1];
        if (e == 'u') {
            if (i + 6 > s.size()) return std::nullopt;
            uint32_t u = 0;
            for (size_t k = 2; k < 6; ++k) {
                const int h = hex_value(s[i + k]);
                if (h < 0) return std::nullopt;
                u = u * 16 + static_cast<uint32_t>(h);
            }
            i += 6;
            if (u >= 0xD800 && u <= 0xDBFF) {
                flush_high();
                high = static_cast<char16_t>(u);
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                if (high) {
                    // Joins the two halves: D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    drel::base::append_utf8(out, 0x10000 + ((static_cast<char32_t>(*high) - 0xD800) << 10) + (u - 0xDC00));
                    high.reset();
                } else {
                    drel::base::append_utf8(out, U'\uFFFD');
                }
            } else {
                flush_high();
                drel::base::append_utf8(out, static_cast<char32_t>(u));
            }
            continue;
        }
        flush_high();
        switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        default: return std::nullopt;
        }
        i += 2;
    }
    flush_high();
    return out;
}

// Without a script entry, or with one that is empty, does not inflate or has an odd number of
// bytes, the result is an empty script and the form simply has no entries. Only a script over the
// size limit is an error.
Result<FormScript> FormScript::read(const std::vector<model::DocumentExtraEntry>& entries) {
    FormScript script;
    const model::DocumentExtraEntry* entry = find_script(entries);
    if (!entry || entry->bytes.empty()) return script;
    // The extra byte lets a script that is just over the limit reach the size test below, where it
    // fails, instead of passing for one that fits exactly.
    auto inflated = drel::base::inflate(entry->bytes, drel::base::InflateFormat::Raw, kFormScriptLimit + 1);
    if (!inflated) return script;
    if (inflated->bytes.size() > kFormScriptLimit) return fail("FORM_SCRIPT_LIMIT");
    if (inflated->bytes.size() % 2 != 0) return script;
    const std::string text = drel::base::utf16le_to_utf8_lossy(inflated->bytes);

    static constexpr std::string_view kInsert = ".InsertString";
    size_t line_start = 0;
    while (line_start <= text.size()) {
        size_t end = text.find('\n', line_start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + line_start, end - line_start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t start = skip_white(line, 0);
        // The search resumes one byte further on, after a failed parse as well, so one line can
        // give several calls.
        for (size_t at = line.find(kInsert, start); at != std::string_view::npos; at = line.find(kInsert, at + 1)) {
            auto call = parse_call(line, start, at);
            if (!call) continue;
            const std::string key(trim_end_white(call->prefix));
            // Positions are stored instead of pointers because the vector moves its elements as it
            // grows and the script itself is moved when it is returned.
            script.by_name_[key].push_back(script.calls_.size());
            script.calls_.push_back(std::move(*call));
        }
        if (end == text.size()) break;
        line_start = end + 1;
    }
    return script;
}

// Returns the calls in script order as pointers into this object, so they must not outlive it.
std::vector<const FormScript::Call*> FormScript::calls_for(std::string_view form) const {
    std::vector<const Call*> out;
    auto it = by_name_.find(std::string(trim_end_white(form)));
    if (it == by_name_.end()) return out;
    for (size_t i : it->second) {
        const Call& c = calls_[i];
        // The name, then only white space up to ".InsertString".
        if (!c.prefix.starts_with(form)) continue;
        if (skip_white(c.prefix, form.size()) != c.prefix.size()) continue;
        out.push_back(&c);
    }
    return out;
}

// The outer optional tells whether the script has been read yet, the inner result whether that
// worked. A failed read is kept too, so each later form that needs the script gets the same error
// without a second attempt.
Result<std::vector<doc::ListItem>> read_form_list_items(const model::FormObject& form,
                                                        const std::vector<model::DocumentExtraEntry>& entries,
                                                        std::optional<Result<FormScript>>& script) {
    auto items = items_from_properties(form);
    // Any numbered property settles the list, and the script is then not even read.
    if (!items.empty()) return finish_items(std::move(items));
    // Without a name no call can be assigned to the form, so the list is empty, which is not an
    // error.
    if (form.name.empty()) return std::vector<doc::ListItem>{};
    if (!script) script = FormScript::read(entries);
    if (!*script) return std::unexpected((*script).error());
    auto from_script = items_from_script(form, **script);
    if (!from_script) return from_script;
    return finish_items(std::move(*from_script));
}

// For a single form: the cache lasts for this call alone, so each use may read the script again.
Result<std::vector<doc::ListItem>> read_form_list_items(const model::FormObject& form,
                                                        const std::vector<model::DocumentExtraEntry>& entries) {
    std::optional<Result<FormScript>> script;
    return read_form_list_items(form, entries, script);
}

}  // namespace mirn::hwp_to_word
