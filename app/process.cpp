#include "app/process.h"

namespace vesk::app {

int RunProcess() { return 1; }

}  // namespace vesk::app
