// Commands whose inputs are not in the library yet.
#include "cli/commands.h"

namespace drel::cli {

int cmd_info(Args) { return cmd_not_built("info"); }
int cmd_dump(Args) { return cmd_not_built("dump"); }
int cmd_diag(Args) { return cmd_not_built("diag"); }
int cmd_ir_diff(Args) { return cmd_not_built("ir-diff"); }

}  // namespace drel::cli
