#pragma once
// The document core's error.

#include <cstdint>
#include <string>
#include <variant>

namespace drel::core {

struct DocumentCoreError {
    struct InvalidFile {
        std::string text;
    };
    struct PageOutOfRange {
        uint32_t page = 0;
    };
    struct RenderError {
        std::string text;
    };
    struct InvalidField {
        std::string text;
    };
    std::variant<InvalidFile, PageOutOfRange, RenderError, InvalidField> value;
};

// Display text: "유효하지 않은 파일: …", "페이지 7 을(를) 찾을 수 없습니다", "렌더링 오류: …",
// "필드 오류: …".
std::string to_string(const DocumentCoreError& e);
// Debugging form: the variant name with its value in parentheses, a text in
// double quotes with escapes (RenderError("…"), PageOutOfRange(7)).
std::string debug_string(const DocumentCoreError& e);

}  // namespace drel::core
