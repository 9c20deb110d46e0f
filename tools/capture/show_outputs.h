// Where `vesk-capture show` puts what it renders: the sound, and the frames as PNG files in a
// folder or as one video, all in one OutputSet, so that they appear together when the capture
// is complete and a failed or interrupted run leaves every file as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "tools/capture/frame_schedule.h"
#include "tools/capture/output_set.h"
#include "tools/capture/show_options.h"
#include "tools/capture/y4m_writer.h"

namespace vesk::capture {

// The name of frame `number` of a span of `count` frames: frame_000000.png, ..., with more
// digits when the last number needs them.
std::string SpanFrameName(std::int64_t number, std::int64_t count);
// True when a span of `count` frames writes a file of this name.
bool IsSpanFrameName(const std::string& name, std::int64_t count);

class ShowOutputs {
  public:
    explicit ShowOutputs(const ShowOptions& options);
    ShowOutputs(const ShowOutputs&) = delete;
    ShowOutputs& operator=(const ShowOutputs&) = delete;

    // Opens the frames' folder or video and the sound's file (and checks that standard output
    // can take the list of moments); false, with Failure() saying why, when one cannot be made.
    bool Open();
    // The sound heard from sound frame `first` up to `end` (44100 a second from ShowTime 0).
    // Written before the frames, so that a capture that cannot write it fails early; a pipe or
    // a device has it all before the first frame.
    bool WriteSound(std::uint64_t first, std::uint64_t end);
    bool WriteFrame(const platform::FrameView& frame, const ScheduledFrame& scheduled);
    // Puts everything in place together.
    bool Commit();

    const std::string& Failure() const { return failure_; }
    // The PNG files of moments, as they are named once committed.
    const std::vector<std::string>& MomentFiles() const { return momentFiles_; }

  private:
    bool Fail(const std::string& what, const std::string& path, int error);
    std::string FrameName(const ScheduledFrame& scheduled) const;

    ShowOptions options_;
    std::int64_t spanFrames_ = 0;
    OutputSet set_;
    OutputFolder* folder_ = nullptr;
    OutputFile* video_ = nullptr;
    std::optional<Y4mWriter> videoWriter_;
    OutputFile* sound_ = nullptr;
    std::vector<std::string> momentFiles_;
    std::string failure_;
};

}  // namespace vesk::capture
