#pragma once
// Reading and loading the document a command was given, with the tool's
// error lines.

#include <optional>
#include <string>

#include "document_core/document_core.h"

namespace drel::cli {

// Reads and loads `path`. On failure prints "오류: 파일을 읽을 수 없습니다 - {path}: {error}" or
// "오류: HWP 파싱 실패 - {error}" on standard error and returns nothing.
// Also reports, as report_read_losses does, what of the document could
// not be read.
std::optional<core::DocumentCore> read_and_load(const std::string& path);

// Where a loss lies and what could not be read: "구역 1 (/BodyText/Section1): <reason>".
std::string read_loss_text(const model::ReadLoss& loss);
// One line on standard error for each part of the document its reader could
// not read whole: the commands go on with what was read, and say so.
void report_read_losses(const model::HwpDocument& doc);

// An export of a document read only in part writes its pages from what was
// read, but does not end as done: it says so on standard error ("오류: 문서를
// 다 읽지 못해 읽은 내용만 내보냈습니다") and returns status 1. Returns 0 and
// prints nothing for a document read whole.
int partial_export_status(const model::HwpDocument& doc);

}  // namespace drel::cli
