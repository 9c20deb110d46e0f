#include "tools/capture/mode_options.h"

#include <cstdio>
#include <cstring>

namespace vesk::capture {

ParseOutcome ParseOptions(const char* mode, int argc, char** argv,
                          std::span<const OptionSpec> options) {
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h")
            return ParseOutcome::Help;
        const OptionSpec* known = nullptr;
        for (const OptionSpec& option : options) {
            if (name == option.name)
                known = &option;
        }
        if (known == nullptr) {
            UsageError(mode, "unknown option '" + name + "'");
            return ParseOutcome::Usage;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            UsageError(mode, name + " needs a value");
            return ParseOutcome::Usage;
        }
        const std::string refused = known->apply(argv[++i]);
        if (!refused.empty()) {
            UsageError(mode, refused);
            return ParseOutcome::Usage;
        }
    }
    return ParseOutcome::Run;
}

std::optional<int> ExitBeforeRun(ParseOutcome outcome, const char* help) {
    switch (outcome) {
        case ParseOutcome::Help:
            std::fputs(help, stdout);
            return 0;
        case ParseOutcome::Usage:
            return UsageExitCode;
        case ParseOutcome::Run:
            break;
    }
    return std::nullopt;
}

int UsageError(const char* mode, const std::string& message) {
    std::fprintf(stderr, "vesk-capture %s: %s (see --help)\n", mode, message.c_str());
    return UsageExitCode;
}

int RunFailure(const char* mode, const std::string& message) {
    std::fprintf(stderr, "vesk-capture %s: %s\n", mode, message.c_str());
    return FailureExitCode;
}

std::string CannotMessage(const std::string& what, const std::string& path, int error) {
    std::string message =
        what + (path == "-" ? std::string(" standard output") : " '" + path + "'");
    if (error != 0)
        message += std::string(": ") + std::strerror(error);
    return message;
}

}  // namespace vesk::capture
