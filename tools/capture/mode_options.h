// The command line of a vesk-capture mode: "--name value" options (and "--name" flags) checked
// one by one against the mode's table, each given at most once; plain decimal numbers; and
// the mode's two kinds of failure, each with its own exit code.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace vesk::capture {

constexpr int UsageExitCode = 2;    // the command line was wrong: nothing was done
constexpr int FailureExitCode = 1;  // the run failed: what it had made is removed

// One option of a mode. `apply` checks and keeps the value, and returns why it refuses it
// (empty: taken). A flag takes no value: `apply` gets null.
struct OptionSpec {
    const char* name;
    std::function<std::string(const char* value)> apply;
    bool flag = false;
};

enum class ParseOutcome { Run, Help, Usage };

// Walks the arguments: --help or -h asks for the help; an unknown option, one without a value
// (or with an empty one), one given twice and a refused value are reported on standard error.
ParseOutcome ParseOptions(const char* mode, int argc, char** argv,
                          std::span<const OptionSpec> options);

// The exit code when the outcome ends the mode before it runs (its help printed on standard
// output: 0; a usage error, already reported: 2); none when it runs.
std::optional<int> ExitBeforeRun(ParseOutcome outcome, const char* help);

// "vesk-capture MODE: message (see --help)" on standard error; the usage exit code.
int UsageError(const char* mode, const std::string& message);

// Plain decimal numbers, as a person types them: digits with at most one decimal point ("30",
// "2.5", ".5"); no sign, space, exponent or hexadecimal. False for anything else.
bool ParseDecimal(const char* text, double& value);
// Digits only, below a billion.
bool ParseWhole(const char* text, long& value);

// "vesk-capture MODE: message" on standard error (or, once a stop signal was caught,
// "vesk-capture MODE: interrupted by SIGNAL"); the failure exit code.
int RunFailure(const char* mode, const std::string& message);

// "what 'path': the system's reason" for the errno value `error` (no reason when it is 0);
// "-" is named standard output.
std::string CannotMessage(const std::string& what, const std::string& path, int error);

}  // namespace vesk::capture
