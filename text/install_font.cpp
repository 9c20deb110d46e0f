// The file is written under a temporary name with O_EXCL and O_NOFOLLOW and then renamed into
// place, so a link planted at either name cannot send the bytes outside the fonts folder, and
// a failed write never leaves a truncated font that later runs would take as installed.
#include "text/install_font.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "data/embedded.h"
#include "platform/font_folder.h"
#include "platform/glyph_rasteriser.h"

namespace vesk::text {

namespace {

// What the file at the font's name holds against our own bytes.
enum class Existing { None, Ours, DamagedCopy, Foreign };

Existing Compare(const std::filesystem::path& path, std::span<const std::uint8_t> ours) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Existing::None;
    // Read one byte past our length, so that a longer file is told apart.
    std::vector<std::uint8_t> bytes(ours.size() + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    const bool prefix = done <= ours.size() && std::equal(bytes.begin(), bytes.end(), ours.begin());
    if (prefix && done == ours.size())
        return Existing::Ours;
    // A cut-off copy of our own bytes can only be a write of ours that was interrupted; any
    // other content may be someone's font and is left alone.
    return prefix ? Existing::DamagedCopy : Existing::Foreign;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFontFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder,
                   const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    std::string partName = ".";
    partName += FontFileName;
    partName += '.';
    partName += std::to_string(::getpid());
    partName += ".part";
    const std::filesystem::path temporary = folder / partName;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    // rename replaces a directory entry and never follows a link at the target.
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

FontInstallation InstallFont(std::span<const std::uint8_t> fontFile,
                             const std::filesystem::path& folder, platform::Clock& clock) {
    FontInstallation result;
    const std::filesystem::path target =
        folder.empty() ? std::filesystem::path{} : folder / FontFileName;
    const Existing existing = target.empty() ? Existing::None : Compare(target, fontFile);
    if (existing == Existing::Ours || existing == Existing::Foreign) {
        result.found = true;
        result.foreign = existing == Existing::Foreign;
        // Registered on every run: a fontconfig set-up that does not scan the folder would
        // otherwise know the face only on the run that wrote it.
        if (!result.foreign)
            result.registered = platform::RegisterFontFile(target);
        return result;
    }
    if (!target.empty() && !fontFile.empty())
        result.written = WriteFontFile(fontFile, folder, target);
    // Registered even when the write failed, as a desktop would be told of a new font file.
    platform::RegisterFontFile(target.empty() ? std::filesystem::path(FontFileName) : target);
    result.registered = true;
    // The text renderer is given a moment to take the new font in.
    clock.SleepMilliseconds(1000);
    return result;
}

bool FaceFileHolds(const char* family, int pixelHeight, bool bold, bool italic,
                   std::span<const std::uint8_t> bytes, std::filesystem::path* found) {
    const std::filesystem::path file =
        platform::GlyphRasteriser::MatchedFile(family, pixelHeight, bold, italic);
    if (found)
        *found = file;
    return !file.empty() && Compare(file, bytes) == Existing::Ours;
}

FontInstallation InstallFont(platform::Clock& clock) {
    return InstallFont(data::FindEmbedded(std::string("font/") + FontFileName),
                       platform::UserFontFolder(), clock);
}

}  // namespace vesk::text
