// Everything one run of vesk-capture writes: its files and its folders of PNG files, written
// aside and put in place together at the end. Commit first finishes every file (a write that
// fails is found here), then checks that every place can take its file, and only then moves
// them in, keeping what each replaces until all are in; a move that fails, or a stop signal
// caught meanwhile, puts everything back as it was. A set destroyed uncommitted removes what
// it made (temporary files, private folders, the folders it made) and nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/capture/output_file.h"
#include "tools/capture/output_folder.h"

namespace vesk::capture {

class OutputSet {
  public:
    OutputSet() = default;
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    ~OutputSet();

    // Adds an output; the caller opens it. The reference lives as long as the set. A failure
    // to finish the file is told as "<cannot> 'path': reason".
    OutputFile& AddFile(OutputTarget target, std::string cannot = "cannot write");
    OutputFolder& AddFolder(const std::string& folder);

    // Puts every output in place, or none; false with Failure() saying why.
    bool Commit();
    const std::string& Failure() const { return failure_; }

  private:
    // One file moved into its place; `kept` holds what was there before (empty: nothing).
    struct Placed {
        std::string place;
        std::string kept;
    };

    bool Fail(const std::string& what, const std::string& path, int error);
    bool PlaceFile(const std::string& staged, const std::string& place);
    void TakeBackPlaced();

    std::vector<std::unique_ptr<OutputFile>> files_;
    std::vector<std::string> cannot_;  // per file
    std::vector<std::unique_ptr<OutputFolder>> folders_;
    std::vector<Placed> placed_;
    std::string failure_;
};

}  // namespace vesk::capture
