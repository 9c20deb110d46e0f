// The folder PNG frames go to. They are written into a private folder inside it and moved into
// place together at the end, so a failed run changes nothing there: it removes its private
// folder, and the folder itself when the run made it.
#pragma once

#include <string>

#include "platform/presenter.h"

namespace vesk::capture {

class FrameFolder {
  public:
    explicit FrameFolder(std::string folder) : folder_(std::move(folder)) {}
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;
    ~FrameFolder() { Discard(); }

    // Makes the folder when it is missing, and the private folder in it.
    bool Open();
    bool Write(const std::string& name, const platform::FrameView& frame);
    // Moves every frame into the folder, replacing files of the same names.
    bool Commit();
    void Discard();
    // The errno value of the last failure (0: none known), to say why.
    int Error() const { return error_; }
    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_;
    std::string staging_;
    bool madeFolder_ = false;
    int error_ = 0;
};

}  // namespace vesk::capture
