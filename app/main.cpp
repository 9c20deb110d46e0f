// The show's process entry.
#include "app/process.h"

int main() { return vesk::app::RunProcess(); }
