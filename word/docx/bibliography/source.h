#pragma once
// One bibliography source as the document holds it: plain texts, an empty
// text meaning the value is absent. Person lists are held as
// "Last, First Middle" joined with "; ".

#include <string>

namespace tressel::docx {

struct BibliographySource {
    std::string tag;
    std::string source_type;  // a short key: "book", "article", "website"...
    std::string authors;
    std::string title;
    std::string year;
    std::string publisher;
    std::string city;
    std::string journal_name;
    std::string volume;
    std::string pages;
    std::string url;
    std::string editors;
    std::string edition;
    std::string issue;
    std::string month;
    std::string day;
    std::string accessed;    // normally year-month-day
    std::string identifier;  // the DOI, else the standard number
    // `authors` is the name of an organisation, not a person list.
    bool corporate_author = false;

    bool operator==(const BibliographySource&) const = default;
};

}  // namespace tressel::docx
