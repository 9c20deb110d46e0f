/*
 * Checks a mode's arguments against its table of OptionSpec, reports usage errors and run failures
 * in one format with their exit codes, and parses plain numbers strictly. ParseOptions calls each
 * option's `apply` as soon as it meets it, so values are kept in the order given, and it stops at
 * the first refusal. ExitBeforeRun then turns the outcome into an exit code or lets the mode run.
 */
#include "tools/capture/mode_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/desktop/stop_requests.h"

namespace vesk::capture {

ParseOutcome ParseOptions(const char* mode, int argc, char** argv,
                          std::span<const OptionSpec> options) {
    // One entry per table row, marking the options already seen so a second use is refused.
    std::vector<bool> given(options.size(), false);
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        // Help is seen only if the arguments before it passed: "--foo --help" reports the unknown
        // option.
        if (name == "--help" || name == "-h")
            return ParseOutcome::Help;
        // `known` starts one past the table as "not found"; with two rows of the same name, the
        // later one wins.
        std::size_t known = options.size();
        for (std::size_t k = 0; k < options.size(); ++k) {
            if (name == options[k].name)
                known = k;
        }
        if (known == options.size()) {
            UsageError(mode, "unknown option '" + name + "'");
            return ParseOutcome::Usage;
        }
        // A second value would silently win over the first.
        if (given[known]) {
            UsageError(mode, name + " is given twice");
            return ParseOutcome::Usage;
        }
        given[known] = true;
        if (options[known].flag) {
            const std::string refused = options[known].apply(nullptr);
            if (!refused.empty()) {
                UsageError(mode, refused);
                return ParseOutcome::Usage;
            }
            continue;
        }
        // Only an empty value is refused: "--wav --seconds" takes "--seconds" as the WAV path.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            UsageError(mode, name + " needs a value");
            return ParseOutcome::Usage;
        }
        // `++i` consumes the value, so the loop goes on with the next option.
        const std::string refused = options[known].apply(argv[++i]);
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

// Any character other than a digit, or a second point, ends the check. "." alone has no digit and
// is refused, as is "". "2.5" has 2 digits and 1 point, and strtod reads it whole as 2.5.
bool ParseDecimal(const char* text, double& value) {
    int digits = 0;
    int points = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::isdigit(static_cast<unsigned char>(*c)))
            ++digits;
        else if (*c != '.' || ++points > 1)
            return false;
    }
    if (digits == 0)
        return false;
    value = std::strtod(text, nullptr);
    return true;
}

bool ParseWhole(const char* text, long& value) {
    const std::size_t length = std::strlen(text);
    // At most nine digits keep the value at most 999999999, which fits even a 32-bit long. Leading
    // zeros count, so "0000000001" is refused.
    if (length == 0 || length > 9)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    value = std::strtol(text, nullptr, 10);
    return true;
}

int RunFailure(const char* mode, const std::string& message) {
    // Once a stop signal was caught, the signal is named instead of the failure it caused.
    if (const int signal = platform::StopSignal()) {
        std::fprintf(stderr, "vesk-capture %s: interrupted by %s\n", mode,
                     platform::StopSignalName(signal));
    } else {
        std::fprintf(stderr, "vesk-capture %s: %s\n", mode, message.c_str());
    }
    return FailureExitCode;
}

std::string CannotMessage(const std::string& what, const std::string& path, int error) {
    // For example, ("cannot write", "out.wav", ENOSPC) gives "cannot write 'out.wav': " followed
    // by the system's text for ENOSPC.
    std::string message =
        what + (path == "-" ? std::string(" standard output") : " '" + path + "'");
    if (error != 0)
        message += std::string(": ") + std::strerror(error);
    return message;
}

}  // namespace vesk::capture
