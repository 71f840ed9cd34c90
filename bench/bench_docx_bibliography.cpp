// Bibliography throughput (one core, CPU time): 10,000 sources with two
// authors, an editor and most fields, read from their custom XML item and
// written back.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "bench_support.h"
#include "docx/bibliography/bibliography.h"
#include "docx/xml.h"

// Takes one in-memory XML string through parse, read and write in turn, each stage working on the
// result of the one before, so four clock readings give three separate timings and a total. The
// exit code is nonzero when the XML does not parse or when the read does not give back 10,000
// sources; a slow run is printed but does not fail.
int main() {
    using namespace tressel::docx;
    std::string xml = "<b:Sources xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\" "
                      "StyleName=\"APA\">";
    // The index goes into tag, title, volume and DOI alike, so source 7 has the tag Src7 and the
    // DOI 10.1000/7, and no two sources share a tag.
    for (int i = 0; i < 10'000; ++i)
        xml += fmt::format(
            "<b:Source><b:Tag>Src{0}</b:Tag><b:SourceType>JournalArticle</b:SourceType><b:Author><b:Author><b:NameList>"
            "<b:Person><b:Last>김</b:Last><b:First>민수</b:First></b:Person><b:Person><b:Last>Lee</b:Last>"
            "<b:First>Ann</b:First><b:Middle>J</b:Middle></b:Person></b:NameList></b:Author><b:Editor><b:NameList>"
            "<b:Person><b:Last>Park</b:Last></b:Person></b:NameList></b:Editor></b:Author><b:Title>연구 제목 {0}</b:Title>"
            "<b:Year>2024</b:Year><b:JournalName>Journal</b:JournalName><b:Volume>{0}</b:Volume><b:Pages>1-10</b:Pages>"
            "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:DOI>10.1000/{0}</b:DOI>"
            "</b:Source>",
            i);
    xml += "</b:Sources>";

    // The clock starts once the string is complete, so formatting the input is in none of the
    // figures.
    const double start = drel::bench::thread_cpu_seconds();
    const auto root = read_xml_limited(xml);
    if (!root) return 1;
    const double parsed = drel::bench::thread_cpu_seconds();
    BibliographySeen seen;
    const BibliographyRead read = read_bibliography(*root, seen, kMaxBibliographySources);
    const double read_done = drel::bench::thread_cpu_seconds();
    const std::string written = write_bibliography_part(read.sources, read.style);
    const double end = drel::bench::thread_cpu_seconds();
    std::printf("bibliography: %zu sources (%.1f MB) parsed in %.3f s, read in %.3f s, written (%.1f MB) in %.3f s; "
                "%.3f s in all (target 0.200 s)\n",
                read.sources.size(), xml.size() / 1e6, parsed - start, read_done - parsed, written.size() / 1e6,
                end - read_done, end - start);
    // Only the count read is checked; the written text is measured by its size and not read back.
    return read.sources.size() == 10'000 ? 0 : 1;
}
