/*
 * Turns a DocumentCoreError into text in two forms, a Korean message for display and a debugging
 * form, both by visiting its variant with a set of lambdas, one per alternative.
 */
#include "document_core/error.h"

#include <fmt/format.h>

#include "document_core/text_utils.h"

namespace drel::core {

namespace {
// Inherits the call operators of several lambdas, so that overload resolution picks the one for
// the alternative held. An alternative added to the variant without a lambda in both visits below
// does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

std::string to_string(const DocumentCoreError& e) {
    return std::visit(
        Overload{
            [](const DocumentCoreError::InvalidFile& v) { return fmt::format("유효하지 않은 파일: {}", v.text); },
            [](const DocumentCoreError::PageOutOfRange& v) {
                return fmt::format("페이지 {} 을(를) 찾을 수 없습니다", v.page);
            },
            [](const DocumentCoreError::RenderError& v) { return fmt::format("렌더링 오류: {}", v.text); },
            [](const DocumentCoreError::InvalidField& v) { return fmt::format("필드 오류: {}", v.text); },
        },
        e.value);
}

std::string debug_string(const DocumentCoreError& e) {
    // The lambdas must share one return type, as std::visit requires. The page number goes in
    // unquoted.
    return std::visit(
        Overload{
            [](const DocumentCoreError::InvalidFile& v) { return "InvalidFile(" + debug_quoted(v.text) + ")"; },
            [](const DocumentCoreError::PageOutOfRange& v) { return fmt::format("PageOutOfRange({})", v.page); },
            [](const DocumentCoreError::RenderError& v) { return "RenderError(" + debug_quoted(v.text) + ")"; },
            [](const DocumentCoreError::InvalidField& v) { return "InvalidField(" + debug_quoted(v.text) + ")"; },
        },
        e.value);
}

}  // namespace drel::core
