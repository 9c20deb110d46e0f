// vesk-capture run as a program, for the tests that check what a user sees: the exit code,
// the messages, and the files left behind.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/paths.h"

namespace vesk::test {

struct CaptureResult {
    int exitCode = -1;
    std::string errors;
};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline std::string CaptureProgram() {
    // Absolute, so that a command may change folders first.
    return Quote(std::filesystem::absolute(BuildDir() / "tools/capture/vesk-capture").string());
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `vesk-capture MODE arguments...` through bash, after `prefix` (environment settings) and
// with `suffix` after the arguments (a pipe, say; the standard output is dropped otherwise).
// The exit code is the capture's own, also in a pipe.
inline CaptureResult RunCapture(const std::string& mode, const std::vector<std::string>& arguments,
                                const std::filesystem::path& scratch,
                                const std::string& prefix = "",
                                const std::string& suffix = ">/dev/null") {
    std::string command = prefix;
    command.append(" ").append(CaptureProgram()).append(" ").append(mode);
    for (const auto& argument : arguments) {
        command.append(" ").append(Quote(argument));
    }
    const std::filesystem::path errors =
        scratch.parent_path() / (scratch.filename().string() + ".stderr");
    command.append(" 2>").append(Quote(errors.string())).append(" ").append(suffix);
    command.append("; exit ${PIPESTATUS[0]}");
    std::string shell = "bash -c ";
    shell += Quote(command);
    const int status = std::system(shell.c_str());
    CaptureResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = ReadText(errors);
    std::filesystem::remove(errors);
    return result;
}

// Runs the capture from inside `dir`, so that the arguments may name files relative to it.
inline CaptureResult RunIn(const std::filesystem::path& dir, const std::string& mode,
                           const std::vector<std::string>& arguments,
                           const std::string& prefix = "",
                           const std::string& suffix = ">/dev/null") {
    return RunCapture(mode, arguments, dir, "cd " + Quote(dir.string()) + " && " + prefix, suffix);
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Everything under a folder: each path (relative to it) with what it is and holds, links as
// links, so that two snapshots differ when anything there was made, removed or changed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "folder";
        } else if (entry.is_regular_file()) {
            const auto bytes = ReadBytes(entry.path());
            const std::string text(bytes.begin(), bytes.end());
            // Short files as they are, long ones by size and hash, to keep a failure readable.
            entries[name] = bytes.size() <= 40
                                ? "file: " + text
                                : "file of " + std::to_string(bytes.size()) + " bytes, hash " +
                                      std::to_string(std::hash<std::string>{}(text));
        } else {
            entries[name] = "other";
        }
    }
    return entries;
}

}  // namespace vesk::test
