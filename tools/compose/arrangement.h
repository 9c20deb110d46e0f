// The show's tune: 14 patterns, the order table and the module header, ready for the writer.
#pragma once

#include "tests/support/xm_writer.h"

namespace vesk::compose {

test::XmModule ComposeModule();

}  // namespace vesk::compose
