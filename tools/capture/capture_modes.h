// The modes of vesk-capture. Each lives in its own file and is listed in capture_main.cpp.
#pragma once

namespace vesk::capture {

// Every mode takes the arguments after its name and returns the process exit code.
using ModeFunction = int (*)(int argc, char** argv);

struct Mode {
    const char* name;
    const char* summary;
    ModeFunction run;
};

}  // namespace vesk::capture
