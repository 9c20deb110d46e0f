// The file is written under a temporary name with O_EXCL and O_NOFOLLOW and then renamed into
// place, so a link planted at either name cannot send the bytes outside the fonts folder, and
// a failed write never leaves a truncated font that later runs would take as installed.
#include "text/install_font.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "data/embedded.h"
#include "platform/font_folder.h"

namespace vesk::text {

namespace {

bool CanOpenForReading(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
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
    if (!target.empty() && CanOpenForReading(target)) {
        result.found = true;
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

FontInstallation InstallFont() {
    return InstallFont(data::FindEmbedded(std::string("font/") + FontFileName),
                       platform::UserFontFolder(), platform::ProcessClock());
}

}  // namespace vesk::text
