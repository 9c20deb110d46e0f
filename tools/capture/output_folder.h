// A folder of PNG files one run writes (frames, textures). They are written into a private
// folder inside it, which the OutputSet empties into it with the run's other outputs at the
// end; until then nothing there changes. The folder is made when missing, with every missing
// folder above it, and each of those is removed again when the run fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::capture {

class OutputFolder {
  public:
    explicit OutputFolder(std::string folder) : folder_(std::move(folder)) {}
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder() { Discard(); }

    // Makes the missing folders and the private one.
    bool Open();
    // Writes width × height pixels (rows `pitchPixels` apart) as `name`; with `withAlpha` as
    // RGBA, else RGB.
    bool WritePng(const std::string& name, const std::uint32_t* pixels, int width, int height,
                  int pitchPixels, bool withAlpha);

    // The files written, each with its private and its final path.
    std::size_t Count() const { return names_.size(); }
    std::string Staged(std::size_t i) const;
    std::string Place(std::size_t i) const;
    // Once every file is in place: removes the emptied private folder and keeps the made ones.
    void Placed();
    // Removes the private folder with what is in it, and the folders the run made.
    void Discard();

    const std::string& Folder() const { return folder_; }
    // The errno value of the last failure (0: none known), to say why.
    int Error() const { return error_; }

  private:
    std::string folder_;
    std::string staging_;
    std::vector<std::string> names_;
    std::vector<std::string> made_;  // outermost first
    int error_ = 0;
};

}  // namespace vesk::capture
