#pragma once
// Reading and loading the document a command was given, with the tool's
// error lines.

#include <optional>
#include <string>

#include "document_core/document_core.h"

namespace drel::cli {

// Reads and loads `path`. On failure prints "오류: 파일을 읽을 수 없습니다 - {path}: {error}" or
// "오류: HWP 파싱 실패 - {error}" on standard error and returns nothing.
std::optional<core::DocumentCore> read_and_load(const std::string& path);

}  // namespace drel::cli
