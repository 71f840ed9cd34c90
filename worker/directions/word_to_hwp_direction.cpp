#include "worker/directions/library_directions.h"

namespace mirn::directions {

std::expected<worker::HwpHandle, std::string> LibraryDirections::convert_word_to_hwp(const tressel::doc::WordDocument&,
                                                                                     worker::ExportReport&) {
    return std::unexpected(std::string("CONVERSION_UNAVAILABLE"));
}

}  // namespace mirn::directions
