/*
 * Makes an engine at the given dpi, all else at defaults.
 */
#include "renderer/layout/layout_engine.h"

namespace drel::layout {

LayoutEngine create_layout_engine(double dpi) {
    LayoutEngine engine;
    engine.dpi = dpi;
    return engine;
}

}  // namespace drel::layout
