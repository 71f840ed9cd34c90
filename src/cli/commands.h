#pragma once
// The command handlers of drel. Each takes the arguments after the command
// name and returns the process exit status: 0 on success, 1 when it reported
// an error ("오류: ...") about the document or output it was asked for, and
// kUsageError when it was given too few arguments to run at all.

#include <span>
#include <string>
#include <string_view>

namespace drel::cli {

using Args = std::span<const std::string>;

inline constexpr int kUsageError = 2;

int cmd_info(Args args);
int cmd_dump(Args args);
int cmd_diag(Args args);
int cmd_dump_records(Args args);
int cmd_thumbnail(Args args);
int cmd_ir_diff(Args args);
int cmd_dump_pages(Args args);
int cmd_export_svg(Args args);
int cmd_export_pdf(Args args);
int cmd_system_fonts();
// Status 2 on a usage or input error, 1 when a sample failed.
int cmd_hwpx_roundtrip(Args args);
// Developer commands (not in the help text).
int cmd_gen_table(Args args);
int cmd_test_field(Args args);
int cmd_test_shape(Args args);
int cmd_test_caption(Args args);
// Reads a JSON array of equation scripts on standard input.
int cmd_equation_signatures();

// Commands whose subsystem is not part of this build yet: one error line.
int cmd_not_built(std::string_view command);

}  // namespace drel::cli
