// Loads module bytes into a Song the way the music player does (memory stream registered, null
// source), owned by a pointer that frees it with FreeSong.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "music/song.h"
#include "music/xm_loader.h"

namespace vesk::test {

struct SongDeleter {
    void operator()(music::Song* song) const;
};
using SongPtr = std::unique_ptr<music::Song, SongDeleter>;

// Null when LoadSong fails. The bytes must outlive the call only (the Song keeps no reference).
SongPtr LoadSongFromBytes(std::span<const std::uint8_t> bytes, music::LoadReport* report = nullptr);

}  // namespace vesk::test
