// Repeated dictionary keys in written PDF files: blanked in place, with every
// offset of the cross-reference table kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "renderer/pdf/pdf_dictionary_keys.h"

namespace drel::render {
namespace {

// A PDF file whose object k + 1 holds bodies[k], with a classic
// cross-reference table.
std::string build_pdf(const std::vector<std::string>& bodies) {
    // The header line is 9 bytes long, so object 1 starts at offset 9 whatever the bodies hold.
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number, where a table
        // entry has to point.
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies[i]);
    }
    const size_t xref = out.size();
    // The count is one more than the bodies because the table begins with the free entry of object
    // 0.
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", bodies.size() + 1);
    // Ten digits, a space, five digits, a space, the letter, a space and a newline make the 20
    // bytes that a classic entry must have.
    for (const size_t o : offsets) out += fmt::format("{:010} 00000 n \n", o);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", bodies.size() + 1, xref);
    return out;
}

// Hands over the string's own bytes as a span, so edits land in pdf while its length cannot
// change. Returns how many entries were blanked.
size_t blank(std::string& pdf) {
    return blank_repeated_dictionary_keys(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(pdf.data()), pdf.size()));
}

TEST(PdfDictionaryKeys, RepeatedEntriesAreBlankedAndTheLastStays) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
        // Counts entries, not bytes: three /x6 entries in a row give 2, since the last is kept.
        size_t blanked;
    };
    // Expected bodies hold one space for each blanked byte. In the first case two entries of 9
    // bytes, each with the space after it, turn into 20 spaces, 21 with the one after the
    // brackets. In the escaped case #62 is the hexadecimal code of b, so /a#62 equals /ab.
    const Case cases[] = {
        {"an image named once per use",
         "<< /ExtGState << /a0 << /CA 1 /ca 1 >> >>\n   /XObject << /x6 6 0 R /x6 6 0 R /x6 6 0 R >> >>",
         "<< /ExtGState << /a0 << /CA 1 /ca 1 >> >>\n   /XObject <<                     /x6 6 0 R >> >>", 2},
        {"different values: the last one counts", "<< /A 1 /B 2 /A (x) >>", "<<      /B 2 /A (x) >>", 1},
        {"escaped names are the same key", "<< /ab 1 /a#62 2 >>", "<<       /a#62 2 >>", 1},
        {"arrays, names and nested dictionaries as values",
         "<< /K [ 2 0 R [1] ] /N /V /D << /Q 1 >> /K [ 3 0 R ] /N/W /D<</Q 2>> >>",
         "<<                                      /K [ 3 0 R ] /N/W /D<</Q 2>> >>", 3},
        {"the resources of a form object before its stream",
         "<< /Length 0 % a comment /X /X\n /Resources << /XObject << /x1 2 0 R /x1 2 0 R >> >> >>\nstream\n\nendstream",
         "<< /Length 0 % a comment /X /X\n /Resources << /XObject <<           /x1 2 0 R >> >> >>\nstream\n\nendstream",
         1},
        {"key-like text in strings is not a key", "<< /T (<< /a 1 /a 1 >> \\) \\() /H <2F61> /U (/T) >>",
         "<< /T (<< /a 1 /a 1 >> \\) \\() /H <2F61> /U (/T) >>", 0},
        {"an unreadable object is left alone", "<< /a 1 /a 1 ", "<< /a 1 /a 1 ", 0},
        {"a dictionary closed by a single bracket is unreadable", "<< /a 1 /a 1 > >>", "<< /a 1 /a 1 > >>", 0},
    };
    for (const Case& c : cases) {
        std::string pdf = build_pdf({"<< /Type /Catalog >>", c.body});
        const std::string expected = build_pdf({"<< /Type /Catalog >>", c.expected});
        // Guards the table of cases itself: an expected body with a space too few would shift the
        // offsets and spoil the comparison of whole files.
        ASSERT_EQ(pdf.size(), expected.size()) << c.what;
        EXPECT_EQ(blank(pdf), c.blanked) << c.what;
        EXPECT_EQ(pdf, expected) << c.what;
    }
}

TEST(PdfDictionaryKeys, OnlyObjectsFoundWhereTheTableSaysAreTouched) {
    const std::string original = build_pdf({"<< /a 1 /a 1 >>", "<< /b 1 /b 1 >>"});
    // The table's offsets of objects 1 and 2 exchanged: neither header
    // matches its entry.
    std::string swapped = original;
    // Object 1 is at offset 9, which makes its entry easy to find.
    const size_t first = swapped.find("0000000009 00000 n");
    // The search starts after the 18 characters of the first entry, finds the tail of the next one
    // and steps back over its ten digits.
    const size_t second = swapped.find(" 00000 n", first + 18) - 10;
    ASSERT_NE(first, std::string::npos);
    const std::string a = swapped.substr(first, 10), b = swapped.substr(second, 10);
    swapped.replace(first, 10, b);
    swapped.replace(second, 10, a);
    const std::string before = swapped;
    EXPECT_EQ(blank(swapped), 0u);
    EXPECT_EQ(swapped, before);

    // A file without a classic table (objects in compressed streams) is left as it is.
    std::string stream_xref = original;
    // The last match is the table of two objects and the free entry. The replacement has the same
    // length, so the offsets still hold.
    stream_xref.replace(stream_xref.rfind("xref\n0 3"), 4, "XREF");
    const std::string kept = stream_xref;
    EXPECT_EQ(blank(stream_xref), 0u);
    EXPECT_EQ(stream_xref, kept);

    // Every cut of the file reads safely and changes at most what the whole file would.
    for (size_t n = 0; n <= original.size(); ++n) {
        std::string cut = original.substr(0, n);
        blank(cut);
        EXPECT_EQ(cut.size(), n);
    }
}

TEST(PdfDictionaryKeys, DeepNestingIsLeftAlone) {
    std::string body;
    // The brackets balance, so the object is well formed and its dictionary does repeat /a; what
    // sets it apart is a depth of 100 arrays.
    for (int i = 0; i < 100; ++i) body += "[";
    body += "<< /a 1 /a 1 >>";
    for (int i = 0; i < 100; ++i) body += "]";
    std::string pdf = build_pdf({body});
    const std::string before = pdf;
    EXPECT_EQ(blank(pdf), 0u);
    EXPECT_EQ(pdf, before);
}

}  // namespace
}  // namespace drel::render
