/*
 * Converts bibliography XML to source records and back. Reading finds elements by local name,
 * flattens persons into one "Last, First Middle" text joined by "; ", maps type names to short
 * keys, and drops duplicates using a record that the caller passes in. Writing reverses these
 * steps: it splits the person text at the same separators, maps keys back to type names and omits
 * most empty fields. The two directions depend on each other's text forms, so a separator or key
 * changed on one side must change on the other.
 */
#include "docx/bibliography/bibliography.h"

#include <array>

#include "docx/read/props/utilities.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Strips the four XML white space characters only; the result is a view into the caller's text and
// must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The first `n` characters of UTF-8 text.
std::string_view first_chars(std::string_view s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes are passed over, so the cut falls just before a lead byte and never
        // splits a multi-byte character.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars == n) return s.substr(0, i);
        ++chars;
    }
    return s;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes the first direct child whose local name matches, whatever its prefix, so files that bind
// the namespace differently read alike. Deeper descendants are not searched.
const XmlElement* child(const XmlElement& e, std::string_view local) {
    for (const auto& c : e.children)
        if (const XmlElement* el = c.element(); el && xml_local_name(el->name.view()) == local) return el;
    return nullptr;
}

// A missing element and an empty one both give an empty string, which the callers treat as "not
// given".
std::string child_text(const XmlElement& e, std::string_view local) {
    const XmlElement* c = child(e, local);
    return c ? xml_direct_text(*c) : std::string();
}

// Last "Doe", First "Jane" and Middle "Q" give "Doe, Jane Q". The comma and spaces are what the
// name list writer later uses to take the parts apart again.
std::string person_name(const XmlElement& person) {
    const std::string last = child_text(person, "Last");
    const std::string first = child_text(person, "First");
    const std::string middle = child_text(person, "Middle");
    if (!first.empty() && !middle.empty()) return last + ", " + first + " " + middle;
    if (!first.empty()) return last + ", " + first;
    return last;
}

// The children of a source that its fields take, and those of its role
// container; anything else is reported as not kept.
constexpr std::array<std::string_view, 22> kSourceFields = {
    "Tag",     "SourceType", "Author",      "Title",    "Year",         "Month",         "Day",        "City",
    "Publisher", "JournalName", "Edition",  "Volume",   "Issue",        "Pages",         "URL",        "Editor",
    "Accessed", "YearAccessed", "MonthAccessed", "DayAccessed", "DOI", "StandardNumber"};

bool is_source_field(std::string_view local) {
    for (std::string_view f : kSourceFields)
        if (f == local) return true;
    return false;
}

// Keeps each name once, in the order first met, so a field repeated in many sources appears once
// in the warning.
void note_unkept(std::vector<std::string>& names, std::string_view name) {
    for (const auto& n : names)
        if (n == name) return;
    names.emplace_back(name);
}

bool four_digits(std::string_view s) {
    if (s.size() != 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Empty pieces are kept: n separators give n + 1 pieces, and empty text gives one empty piece.
// Callers that don't want empty ones must skip them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

void text_element(std::string& out, std::string_view name, std::string_view text) {
    write_xml_text_element(out, name, {}, text);
}

// Year, month and day of an access date: only forms whose year is plain
// (four digits) are split; anything else is written as its text alone.
void write_accessed(std::string& out, const std::string& accessed) {
    const std::string_view t = trim(accessed);
    std::vector<std::string_view> pieces;
    // A hyphen takes precedence over a slash. Text with neither leaves no pieces, so no date parts
    // are written.
    if (t.find('-') != std::string_view::npos) pieces = split(t, '-');
    else if (t.find('/') != std::string_view::npos) pieces = split(t, '/');
    for (auto& p : pieces) p = trim(p);
    std::string_view year, month, day;
    // "2024-03-05" gives year, month and day; "2024-03" and "03/2024" both give year and month.
    // "05/03/2024" matches no case, because the order of its day and month can't be told, and is
    // written as text only.
    if (pieces.size() == 3 && four_digits(pieces[0])) {
        year = pieces[0], month = pieces[1], day = pieces[2];
    } else if (pieces.size() == 2 && four_digits(pieces[0])) {
        year = pieces[0], month = pieces[1];
    } else if (pieces.size() == 2 && four_digits(pieces[1])) {
        year = pieces[1], month = pieces[0];
    }
    if (!year.empty()) text_element(out, "b:YearAccessed", year);
    if (!month.empty()) text_element(out, "b:MonthAccessed", month);
    if (!day.empty()) text_element(out, "b:DayAccessed", day);
    // The full text is written in every case. The reader prefers this element over the separate
    // parts, so the date comes back exactly as it was.
    text_element(out, "b:Accessed", accessed);
}

}  // namespace

// Persons without a usable name add nothing, not even a separator. The "; " between names is where
// the name list writer splits the text again.
std::string parse_person_list(const XmlElement& role) {
    std::string out;
    auto add = [&](const XmlElement& person) {
        std::string name = person_name(person);
        if (name.empty()) return;
        if (!out.empty()) out += "; ";
        out += name;
    };
    // Records that a person element was seen, named or not. Persons placed directly under the role
    // are read only when the name list yields none, so the two places are never mixed.
    bool any = false;
    auto persons = name_list_persons(role);
    while (const XmlElement* p = persons.next()) {
        any = true;
        add(*p);
    }
    if (!any)
        for (const auto& c : role.children)
            if (const XmlElement* el = c.element(); el && xml_local_name(el->name.view()) == "Person") add(*el);
    return out;
}

std::string source_type_from_name(std::string_view text) {
    const std::string_view t = trim(text);
    // A blank or absent type counts as a book, which is also what the writer falls back to.
    if (t.empty()) return "book";
    struct Row {
        std::string_view name;
        std::string_view key;
    };
    static constexpr Row kRows[] = {
        {"Book", "book"},
        {"BookSection", "bookSection"},
        {"JournalArticle", "article"},
        {"article", "article"},
        {"ArticleInAPeriodical", "periodical"},
        {"ConferenceProceedings", "conference"},
        {"Report", "report"},
        {"SoundRecording", "soundrecording"},
        {"Performance", "performance"},
        // Written back under its own name: styles format it apart from a site.
        {"DocumentFromInternetSite", "documentfrominternetsite"},
        {"InternetSite", "website"},
        {"website", "website"},
        {"Film", "film"},
        {"Interview", "interview"},
        {"Patent", "patent"},
        {"ElectronicSource", "electronicsource"},
        {"Case", "case"},
        {"Misc", "other"},
        {"Thesis", "thesis"},
        {"Standard", "standard"},
    };
    // Matches the listed spelling or its all-lower-case form. "JournalArticle" and
    // "journalarticle" both become "article".
    for (const Row& r : kRows)
        if (t == r.name || t == lower_ascii(r.name)) return std::string(r.key);
    // Other types keep their lower-cased name as key. "Art" becomes "art", which source_type_name
    // knows and writes as "Art" again; a key missing from that table is written as "Book".
    return lower_ascii(t);
}

std::string_view source_type_name(std::string_view key) {
    // Lower-casing first lets mixed-case keys such as "bookSection" match, so the keys in the
    // table below must be all lower case. The returned view points to a string literal and stays
    // valid after the call.
    const std::string k = lower_ascii(key);
    struct Row {
        std::string_view key;
        std::string_view name;
    };
    static constexpr Row kRows[] = {
        {"art", "Art"},
        {"book", "Book"},
        {"site", "InternetSite"},
        {"website", "InternetSite"},
        {"internetsite", "InternetSite"},
        {"case", "Case"},
        {"film", "Film"},
        {"misc", "Misc"},
        {"other", "Misc"},
        {"report", "Report"},
        {"patent", "Patent"},
        {"thesis", "Thesis"},
        {"chapter", "BookSection"},
        {"booksection", "BookSection"},
        {"article", "JournalArticle"},
        {"journal", "JournalArticle"},
        {"journalarticle", "JournalArticle"},
        {"standard", "Standard"},
        {"interview", "Interview"},
        {"periodical", "ArticleInAPeriodical"},
        {"articleinaperiodical", "ArticleInAPeriodical"},
        {"conference", "ConferenceProceedings"},
        {"proceedings", "ConferenceProceedings"},
        {"conferenceproceedings", "ConferenceProceedings"},
        {"performance", "Performance"},
        {"soundrecording", "SoundRecording"},
        {"electronicsource", "ElectronicSource"},
        {"documentfrominternetsite", "DocumentFromInternetSite"},
    };
    for (const Row& r : kRows)
        if (k == r.key) return r.name;
    return "Book";
}

bool is_doi(std::string_view identifier) {
    const std::string_view t = trim(identifier);
    // The slash is searched from index 3, after "10.". "10.1000/182" passes; text with anything
    // but white space before the "10." does not.
    return t.starts_with("10.") && t.find('/', 3) != std::string_view::npos;
}

BibliographyRead read_bibliography(const XmlElement& root, BibliographySeen& seen, size_t limit,
                                   const BibliographyWarn& warn) {
    BibliographyRead out;
    // Only the first StyleName attribute counts, even if it is blank, in which case the style is
    // left unset. The limit of 64 is in characters, not bytes.
    for (const auto& a : root.attributes) {
        if (xml_local_name(a.name) != "StyleName") continue;
        const std::string_view t = trim(a.value);
        if (!t.empty()) out.style = std::string(first_chars(t, 64));
        break;
    }
    std::vector<std::string> unkept;
    for (const auto& node : root.children) {
        const XmlElement* src = node.element();
        if (!src || xml_local_name(src->name.view()) != "Source") continue;
        // Only sources already kept by this call count towards the limit; duplicates and empty
        // ones don't. The test comes before the next source is read, so truncated is set only when
        // another source element follows.
        if (out.sources.size() >= limit) {
            if (warn) warn("docx: more than 10000 bibliography sources; the rest are dropped");
            out.truncated = true;
            break;
        }
        BibliographySource s;
        s.tag = child_text(*src, "Tag");
        s.source_type = source_type_from_name(child_text(*src, "SourceType"));
        // The outer Author element is a container of roles: the actual authors sit in an Author
        // element inside it, the editors in an Editor element beside that one.
        if (const XmlElement* container = child(*src, "Author")) {
            const XmlElement* inner = child(*container, "Author");
            if (inner) s.authors = parse_person_list(*inner);
            // Persons win over an organisation. The flag is set only when a non-blank name was
            // found, and tells the writer not to split that name into persons.
            if (s.authors.empty() && inner) {
                // An organisation as the author: kept as its name.
                if (const XmlElement* corp = child(*inner, "Corporate")) {
                    const std::string name = xml_direct_text(*corp);
                    s.authors = std::string(trim(name));
                    s.corporate_author = !s.authors.empty();
                }
            }
            // Last resort for persons or a name list placed directly in the container with no role
            // around them. This is why those two element names are not reported as unkept below.
            if (s.authors.empty()) s.authors = parse_person_list(*container);
            if (const XmlElement* ed = child(*container, "Editor")) s.editors = parse_person_list(*ed);
            for (const auto& c : container->children)
                if (const XmlElement* el = c.element()) {
                    const std::string_view local = xml_local_name(el->name.view());
                    if (local != "Author" && local != "Editor" && local != "NameList" && local != "Person")
                        note_unkept(unkept, el->name.view());
                }
        }
        // An Editor element directly under the source is read only when the container gave no
        // editors.
        if (s.editors.empty())
            if (const XmlElement* ed = child(*src, "Editor")) s.editors = parse_person_list(*ed);
        s.title = child_text(*src, "Title");
        s.year = child_text(*src, "Year");
        s.month = child_text(*src, "Month");
        s.day = child_text(*src, "Day");
        s.city = child_text(*src, "City");
        s.publisher = child_text(*src, "Publisher");
        s.journal_name = child_text(*src, "JournalName");
        s.edition = child_text(*src, "Edition");
        s.volume = child_text(*src, "Volume");
        s.issue = child_text(*src, "Issue");
        s.pages = child_text(*src, "Pages");
        s.url = child_text(*src, "URL");
        s.accessed = child_text(*src, "Accessed");
        // The parts are joined only when the full text is missing: 2024, 3 and 5 give "2024-3-5",
        // and without a day "2024-3". Without a month the day is left out and the year stands
        // alone.
        if (s.accessed.empty()) {
            const std::string y = child_text(*src, "YearAccessed");
            const std::string m = child_text(*src, "MonthAccessed");
            const std::string d = child_text(*src, "DayAccessed");
            if (!y.empty() && !m.empty()) s.accessed = d.empty() ? y + "-" + m : y + "-" + m + "-" + d;
            else s.accessed = y;
        }
        s.identifier = child_text(*src, "DOI");
        // One field holds either identifier, and a DOI wins when both are present. The writer
        // tells them apart again by their form.
        if (s.identifier.empty()) s.identifier = child_text(*src, "StandardNumber");

        // A tagged source is a duplicate when its tag was seen before. An untagged one needs a
        // title or a name, and is compared by title plus authors, or editors if it has no authors.
        // As the sets belong to the caller, sources from earlier calls with the same sets count
        // too.
        if (!s.tag.empty()) {
            if (!seen.tags.insert(s.tag).second) continue;
        } else {
            if (s.title.empty() && s.authors.empty() && s.editors.empty()) continue;
            if (!seen.title_names.emplace(s.title, s.authors.empty() ? s.editors : s.authors).second) continue;
        }
        // Runs after the duplicate test, so extra fields of a dropped source are not reported
        // here. Full names are noted, prefix included.
        for (const auto& c : src->children)
            if (const XmlElement* el = c.element(); el && !is_source_field(xml_local_name(el->name.view())))
                note_unkept(unkept, el->name.view());
        out.sources.push_back(std::move(s));
    }
    // All unkept names go into one warning at the end rather than one per source; without a
    // warning callback they are dropped silently.
    if (!unkept.empty() && warn) {
        std::string text = "docx: bibliography data not kept: ";
        for (size_t i = 0; i < unkept.size(); ++i) {
            if (i) text += ", ";
            text += unkept[i];
        }
        warn(text);
    }
    return out;
}

void write_bibliography_name_list(std::string& out, std::string_view persons) {
    write_xml_start_tag(out, "b:NameList");
    // Pieces are trimmed and blank ones skipped, so a trailing ";" adds no empty person. Text
    // without any name still gives an empty name list element.
    for (std::string_view piece : split(persons, ';')) {
        piece = trim(piece);
        if (piece.empty()) continue;
        write_xml_start_tag(out, "b:Person");
        // Without a comma the whole piece is the last name, spaces included, and no first name is
        // written.
        std::string_view last = piece, rest;
        if (const size_t comma = piece.find(','); comma != std::string_view::npos) {
            last = trim(piece.substr(0, comma));
            rest = trim(piece.substr(comma + 1));
        }
        text_element(out, "b:Last", last);
        std::vector<std::string_view> words;
        // Splits the part after the comma at white space: "Jane Q R" gives First "Jane" and Middle
        // "Q R", with runs of spaces reduced to one.
        for (size_t i = 0; i < rest.size();) {
            while (i < rest.size() && is_space(rest[i])) ++i;
            const size_t start = i;
            while (i < rest.size() && !is_space(rest[i])) ++i;
            if (i > start) words.push_back(rest.substr(start, i - start));
        }
        if (!words.empty()) {
            text_element(out, "b:First", words[0]);
            if (words.size() > 1) {
                std::string middle;
                for (size_t w = 1; w < words.size(); ++w) {
                    if (w > 1) middle += ' ';
                    middle.append(words[w]);
                }
                text_element(out, "b:Middle", middle);
            }
        }
        write_xml_end_tag(out, "b:Person");
    }
    write_xml_end_tag(out, "b:NameList");
}

std::string write_bibliography_part(const std::vector<BibliographySource>& sources,
                                    const std::optional<std::string>& style) {
    std::string name = style ? std::string(trim(*style)) : std::string();
    if (name.empty()) name = "APA";
    // Derives a file name from the style name by keeping ASCII letters and digits: "APA Sixth"
    // gives "\APASixth.XSL". The StyleName attribute still carries the trimmed name as given.
    std::string selected = "\\";
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) selected += c;
    // A length of 1 means only the backslash is there, as for a name made of punctuation, so the
    // default is used.
    if (selected.size() == 1) selected += "APA";
    selected += ".XSL";

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const XmlAttribute attrs[] = {{"SelectedStyle", selected},
                                  {"StyleName", name},
                                  {"xmlns:b", std::string(kBibliographyNs)},
                                  {"xmlns", std::string(kBibliographyNs)}};
    write_xml_start_tag(out, "b:Sources", attrs);
    for (const BibliographySource& s : sources) {
        write_xml_start_tag(out, "b:Source");
        // Tag and type are written even when the tag is empty, unlike the optional fields further
        // down.
        text_element(out, "b:Tag", s.tag);
        text_element(out, "b:SourceType", source_type_name(s.source_type));
        // Rebuilds the nesting the reader expects, a container around one element per role, and
        // leaves the container out when there are no names.
        if (!s.authors.empty() || !s.editors.empty()) {
            write_xml_start_tag(out, "b:Author");
            if (!s.authors.empty()) {
                write_xml_start_tag(out, "b:Author");
                // An organisation's name goes out whole, because the name list writer would break
                // it at any comma or semicolon.
                if (s.corporate_author) text_element(out, "b:Corporate", s.authors);
                else write_bibliography_name_list(out, s.authors);
                write_xml_end_tag(out, "b:Author");
            }
            if (!s.editors.empty()) {
                write_xml_start_tag(out, "b:Editor");
                write_bibliography_name_list(out, s.editors);
                write_xml_end_tag(out, "b:Editor");
            }
            write_xml_end_tag(out, "b:Author");
        }
        // Pairs each element name with a pointer to its field, which avoids copying the strings.
        // The order here is the order of the elements in the output.
        const std::pair<std::string_view, const std::string*> fields[] = {
            {"b:Title", &s.title},       {"b:Year", &s.year},         {"b:Month", &s.month},
            {"b:Day", &s.day},           {"b:City", &s.city},         {"b:Publisher", &s.publisher},
            {"b:JournalName", &s.journal_name}, {"b:Edition", &s.edition}, {"b:Volume", &s.volume},
            {"b:Issue", &s.issue},       {"b:Pages", &s.pages},       {"b:URL", &s.url},
        };
        for (const auto& [element, value] : fields)
            if (!value->empty()) text_element(out, element, *value);
        if (!s.accessed.empty()) write_accessed(out, s.accessed);
        // A DOI and a standard number (an ISBN, say) are different things:
        // each goes back under its own element.
        if (!s.identifier.empty()) text_element(out, is_doi(s.identifier) ? "b:DOI" : "b:StandardNumber", s.identifier);
        write_xml_end_tag(out, "b:Source");
    }
    write_xml_end_tag(out, "b:Sources");
    return out;
}

std::string write_bibliography_item_props() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<ds:datastoreItem xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\" "
           "ds:itemID=\"{3315B9A8-2323-4554-B8B2-1234567890AB}\">"
           "<ds:schemaRefs><ds:schemaRef ds:uri=\"";
    // Uses the same constant as the namespace of the sources root, so the schema reference and the
    // data part always agree.
    out += kBibliographyNs;
    out += "\"/></ds:schemaRefs></ds:datastoreItem>";
    return out;
}

}  // namespace tressel::docx
