#pragma once
// Repairs a PDF written with a classic cross-reference table whose
// dictionaries name a key more than once. cairo lists an image XObject once
// per use in a page's resources when the same picture is drawn several
// times (`/XObject << /x6 6 0 R /x6 6 0 R >>`); PDF keys must be unique.

#include <cstddef>
#include <cstdint>
#include <span>

namespace drel::render {

// Blanks with spaces every dictionary entry (key and value) whose key comes
// again later in the same dictionary, so the last entry is the one that stays,
// as readers take it. Only the objects that the file's cross-reference table
// lists are read, from their offset up to the end of the object's value (a
// stream's data is never looked at); an object that does not read cleanly is
// left untouched. Bytes are only overwritten, never moved, so every offset of
// the file stays right. A file with a cross-reference stream (objects kept
// compressed) is left as it is. Returns the number of entries blanked.
size_t blank_repeated_dictionary_keys(std::span<uint8_t> pdf);

}  // namespace drel::render
