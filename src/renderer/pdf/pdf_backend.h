#pragma once
// Finding the PDF drawing module (libdrel_pdf.so) when it is first needed.

#include <expected>
#include <string>
#include <thread>

#include "renderer/pdf/pdf_backend_api.h"

namespace drel::render {

// The module's function table, loaded once per process: the module already
// linked into the process, else libdrel_pdf.so next to the program, in
// lib/drel beside the program's folder, or in the installed library folder.
// The error names the file and every place looked in.
std::expected<const DrelPdfBackendApi*, std::string> pdf_backend();

// Loads the module on a thread of its own while the caller goes on (reads
// and lays out the document), so that the two overlap; pdf_backend() waits
// for the load when it is called before it is done. The thread is joined
// when this goes out of scope. Nothing is printed either way.
class PdfBackendPreload {
public:
    PdfBackendPreload();
    ~PdfBackendPreload();
    PdfBackendPreload(const PdfBackendPreload&) = delete;
    PdfBackendPreload& operator=(const PdfBackendPreload&) = delete;

private:
    std::thread loader_;
};

// For a program that ends after its exports: the module leaves the memory of
// each export's fonts and document to the process's end instead of taking it
// down piece by piece (a document's own font files are still removed). Loads
// the module; does nothing when it cannot be loaded.
void keep_pdf_backend_state_until_exit();

// The module's file name.
inline constexpr const char* kPdfBackendFile = "libdrel_pdf.so";

}  // namespace drel::render
