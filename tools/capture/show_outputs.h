// Where `vesk-capture show` puts what it renders: the sound, then the frames as PNG files in a
// folder or as one video. Until Commit, destroying the outputs removes everything they made and
// nothing else (see OutputFile and FrameFolder).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/capture/frame_folder.h"
#include "tools/capture/output_file.h"
#include "tools/capture/show_options.h"
#include "tools/capture/y4m_writer.h"

namespace vesk::capture {

class ShowOutputs {
  public:
    explicit ShowOutputs(const ShowOptions& options);
    ~ShowOutputs();
    ShowOutputs(const ShowOutputs&) = delete;
    ShowOutputs& operator=(const ShowOutputs&) = delete;

    // Opens the frames' folder or video and the sound's file; false, with Failure() saying why,
    // when one cannot be made.
    bool Open();
    // The sound heard from sound frame `first` up to `end` (44100 a second from ShowTime 0),
    // complete and in place before any frame is written.
    bool WriteSound(std::uint64_t first, std::uint64_t end);
    bool WriteFrame(const platform::FrameView& frame, const ScheduledFrame& scheduled);
    bool Commit();

    const std::string& Failure() const { return failure_; }
    // The PNG files of moments, once committed.
    const std::vector<std::string>& MomentFiles() const { return momentFiles_; }

  private:
    bool Fail(const std::string& what, const std::string& path, int error);
    std::string FrameName(const ScheduledFrame& scheduled) const;

    ShowOptions options_;
    int numberDigits_ = 6;  // of span frame names
    std::optional<FrameFolder> folder_;
    std::optional<OutputFile> video_;
    std::optional<Y4mWriter> videoWriter_;
    std::optional<OutputFile> sound_;
    std::vector<std::string> momentFiles_;
    bool committed_ = false;
    std::string failure_;
};

}  // namespace vesk::capture
