/*
 * Collects what a show capture writes, all registered in one OutputSet: the frames either as PNG
 * files in a folder (named by span number or by moment time) or through a Y4mWriter into one video
 * file, and optionally the sound as a WAV file. Open must run first, since WriteSound and
 * WriteFrame use the folder_, video_, videoWriter_ and sound_ pointers it sets, and Commit ends
 * the run. Every failure stores its message through Fail and returns false, so a caller reads
 * Failure() after any false result.
 */
#include "tools/capture/show_outputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/embedded.h"
#include "music/heard_music.h"
#include "music/replay_state.h"
#include "platform/desktop/stop_requests.h"
#include "tools/capture/wav_header.h"

namespace vesk::capture {

// The width is at least 6 digits and grows with the text of the last number, count − 1. A count of
// 1,000,000 ends at 999999, so 6 digits. A count of 10,000,001 ends at 10000000, so frame 42 is
// frame_00000042.png. A count of 0 or 1 clamps to "0" and keeps 6.
std::string SpanFrameName(std::int64_t number, std::int64_t count) {
    const int digits =
        std::max(6, static_cast<int>(std::to_string(std::max<std::int64_t>(0, count - 1)).size()));
    char name[64];
    std::snprintf(name, sizeof name, "frame_%0*lld.png", digits, static_cast<long long>(number));
    return name;
}

// At least one digit is guaranteed by the length test. More than 18 digits is refused before
// stoll, so the conversion stays within 64 bits. Comparing with the regenerated name also rejects
// a wrong padding, such as frame_42.png for a count of 100, or a tail other than ".png".
bool IsSpanFrameName(const std::string& name, std::int64_t count) {
    const std::string prefix = "frame_";
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::int64_t number = std::stoll(digits);
    return number < count && SpanFrameName(number, count) == name;
}

// spanFrames_ is the schedule's frame count, used only to give every span name the same digit
// width.
ShowOutputs::ShowOutputs(const ShowOptions& options)
    : options_(options), spanFrames_(ShowSchedule(options).FramesToWrite()) {}

bool ShowOutputs::Fail(const std::string& what, const std::string& path, int error) {
    failure_ = CannotMessage(what, path, error);
    return false;
}

bool ShowOutputs::Open() {
    // The moments' files are listed on standard output: it must take them.
    if (!options_.span) {
        // Resolving "-" only tests standard output. A span prints no list, so it skips this check.
        const OutputTarget list = ResolveOutput("-");
        if (list.error != 0)
            return Fail("cannot list the frames on", "-", list.error);
    }
    // A folder takes precedence. Without one, every frame goes to the y4m target as one video.
    if (!options_.outDir.empty()) {
        folder_ = &set_.AddFolder(options_.outDir);
        if (!folder_->Open())
            return Fail("cannot make the frames in", options_.outDir, folder_->Error());
    } else {
        video_ = &set_.AddFile(ResolveOutput(options_.y4m), "cannot write the video to");
        if (!video_->Open())
            return Fail("cannot write the video to", options_.y4m, video_->Error());
        // The writer is made only after the file has opened, and it takes the options' size and
        // frame rate.
        videoWriter_.emplace(video_->Stream(), options_.width, options_.height, options_.fps);
    }
    if (!options_.wav.empty()) {
        sound_ = &set_.AddFile(ResolveOutput(options_.wav), "cannot write the sound to");
        if (!sound_->Open())
            return Fail("cannot write the sound to", options_.wav, sound_->Error());
    }
    return true;
}

bool ShowOutputs::WriteSound(std::uint64_t first, std::uint64_t end) {
    // No --wav was given: there is nothing to write, and this counts as success.
    if (sound_ == nullptr)
        return true;
    const auto module = data::FindEmbedded("music.xm");
    const std::vector<std::uint8_t> bytes(module.begin(), module.end());
    // The limit on ShowTime keeps this within the header's 32-bit size fields.
    const auto dataBytes = static_cast<std::uint32_t>((end - first) * music::HeardBytesPerFrame);
    if (!sound_->Write(WavHeader(dataBytes).data(), WavHeaderBytes)) {
        return Fail("cannot write the sound to", options_.wav, sound_->Error());
    }
    music::ShowReplay.settings = music::ReplaySettings{};
    const music::HeardResult result = music::PlayHeardMusic(
        bytes, first, end,
        [&](const std::vector<std::uint8_t>& heard, music::MusicPosition) {
            return sound_->Write(heard.data(), heard.size());
        },
        platform::StopRequested);
    // Any result other than Played fails. Finish is tried only after the replay has played.
    if (result != music::HeardResult::Played || !sound_->Finish()) {
        return Fail("cannot write the sound to", options_.wav, sound_->Error());
    }
    return true;
}

std::string ShowOutputs::FrameName(const ScheduledFrame& scheduled) const {
    if (options_.span)
        return SpanFrameName(scheduled.number, spanFrames_);
    char name[64];
    // Moments are named by their time to three decimals, so 12.5 becomes at_12.500.png.
    std::snprintf(name, sizeof name, "at_%.3f.png", scheduled.time);
    return name;
}

bool ShowOutputs::WriteFrame(const platform::FrameView& frame, const ScheduledFrame& scheduled) {
    if (videoWriter_) {
        if (!videoWriter_->WriteFrame(frame)) {
            // The Y4M writer holds no error code of its own, so the file records the write error
            // before Error() is read.
            video_->NoteWriteError();
            return Fail("cannot write the video to", options_.y4m, video_->Error());
        }
        return true;
    }
    const std::string name = FrameName(scheduled);
    if (!folder_->WritePng(name, frame.pixels, frame.width, frame.height, frame.pitchPixels,
                           false)) {
        return Fail("cannot write the frame", name, folder_->Error());
    }
    if (!options_.span) {
        // The path as the caller will find it after Commit, for the moments' list.
        momentFiles_.push_back((std::filesystem::path(options_.outDir) / name).string());
    }
    return true;
}

bool ShowOutputs::Commit() {
    // On failure, the set's own message replaces failure_.
    if (set_.Commit())
        return true;
    failure_ = set_.Failure();
    return false;
}

}  // namespace vesk::capture
