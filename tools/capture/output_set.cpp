#include "tools/capture/output_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/desktop/stop_requests.h"
#include "tools/capture/mode_options.h"

namespace vesk::capture {

namespace {

struct Move {
    std::string staged;
    std::string place;
};

// A free name in the folder of `place` for what it holds now; short, so that any name that
// could be staged can also be kept.
std::string KeepName(const std::string& place) {
    const std::string pattern =
        (std::filesystem::path(place).parent_path() / ".vesk-kept-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return {};
    close(descriptor);
    return name.data();
}

// The owner and group of a replaced file, where the user may give them (root: any; others:
// their own files, and a group they belong to); false when neither is allowed.
bool KeepOwner(const std::string& staged, const struct stat& status) {
    return chown(staged.c_str(), status.st_uid, status.st_gid) == 0 ||
           chown(staged.c_str(), static_cast<uid_t>(-1), status.st_gid) == 0;
}

// A file replaced keeps its permissions and, where it may, its owner, as a file written over in
// place would: a private take stays private.
void KeepModeAndOwner(const std::string& staged, const std::string& place) {
    struct stat status {};
    if (stat(place.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    KeepOwner(staged, status);
    chmod(staged.c_str(), status.st_mode & 0777);
}

}  // namespace

OutputSet::~OutputSet() {
    TakeBackPlaced();
    for (auto& file : files_)
        file->Discard();
    for (auto& folder : folders_)
        folder->Discard();
}

OutputFile& OutputSet::AddFile(OutputTarget target, std::string cannot) {
    cannot_.push_back(std::move(cannot));
    files_.push_back(std::make_unique<OutputFile>(std::move(target)));
    return *files_.back();
}

OutputFolder& OutputSet::AddFolder(const std::string& folder) {
    folders_.push_back(std::make_unique<OutputFolder>(folder));
    return *folders_.back();
}

bool OutputSet::Fail(const std::string& what, const std::string& path, int error) {
    failure_ = CannotMessage(what, path, error);
    return false;
}

bool OutputSet::Commit() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i]->Finish())
            return Fail(cannot_[i], files_[i]->Path(), files_[i]->Error());
    }
    std::vector<Move> moves;
    for (auto& file : files_) {
        if (!file->Staged().empty())
            moves.push_back({file->Staged(), file->Place()});
    }
    for (auto& folder : folders_) {
        for (std::size_t i = 0; i < folder->Count(); ++i) {
            // A frame's name may be a link, followed as any output's is.
            const OutputTarget target = ResolveOutput(folder->Place(i));
            if (target.error != 0)
                return Fail("cannot replace", folder->Place(i), target.error);
            moves.push_back({folder->Staged(i), target.place});
        }
    }
    // Everything is checked before the first move, so that a run seldom has to take one back.
    std::set<std::string> places;
    for (const Move& move : moves) {
        struct stat status {};
        if (stat(move.place.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return Fail("cannot replace", move.place, EISDIR);
        // The later would silently replace the earlier.
        if (!places.insert(move.place).second)
            return Fail("two outputs name", move.place, 0);
    }
    for (const Move& move : moves) {
        if (platform::StopRequested() || !PlaceFile(move.staged, move.place)) {
            TakeBackPlaced();
            return false;
        }
    }
    if (platform::StopRequested()) {
        TakeBackPlaced();
        return false;
    }
    for (const Placed& placed : placed_) {
        if (!placed.kept.empty())
            unlink(placed.kept.c_str());
    }
    placed_.clear();
    for (auto& file : files_)
        file->Placed();
    for (auto& folder : folders_)
        folder->Placed();
    return true;
}

bool OutputSet::PlaceFile(const std::string& staged, const std::string& place) {
    Placed placed{place, {}};
    struct stat status {};
    if (lstat(place.c_str(), &status) == 0) {
        // A second name for what is there, so the file itself is replaced in one step.
        placed.kept = KeepName(place);
        if (placed.kept.empty())
            return Fail("cannot replace", place, errno);
        unlink(placed.kept.c_str());
        if (link(place.c_str(), placed.kept.c_str()) != 0 &&
            std::rename(place.c_str(), placed.kept.c_str()) != 0) {
            const int error = errno;
            unlink(placed.kept.c_str());
            return Fail("cannot replace", place, error);
        }
    }
    KeepModeAndOwner(staged, place);
    if (std::rename(staged.c_str(), place.c_str()) != 0) {
        const int error = errno;
        if (!placed.kept.empty())
            std::rename(placed.kept.c_str(), place.c_str());
        return Fail("cannot put in place", place, error);
    }
    placed_.push_back(std::move(placed));
    return true;
}

void OutputSet::TakeBackPlaced() {
    for (auto at = placed_.rbegin(); at != placed_.rend(); ++at) {
        if (at->kept.empty())
            unlink(at->place.c_str());
        else
            std::rename(at->kept.c_str(), at->place.c_str());
    }
    placed_.clear();
}

}  // namespace vesk::capture
