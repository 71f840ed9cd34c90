#pragma once
// The whole document model (umbrella header).

#include "model/bin_data.h"
#include "model/common.h"
#include "model/control.h"
#include "model/control_common.h"
#include "model/doc_info.h"
#include "model/document.h"
#include "model/errors.h"
#include "model/paragraph.h"
#include "model/shape.h"
#include "model/version.h"
#include "model/walk.h"
