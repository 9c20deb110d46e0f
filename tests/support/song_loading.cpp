/*
 * Loads a Song from an in-memory byte span. It registers the memory stream operations, points the
 * memory stream at the bytes, calls LoadSong with a null source, then clears the stream; SongPtr's
 * deleter later hands the Song to FreeSong.
 */
#include "tests/support/song_loading.h"

#include "music/memory_stream.h"
#include "music/stream_operations.h"
#include "music/xm_loader.h"

namespace vesk::test {

void SongDeleter::operator()(music::Song* song) const {
    music::FreeSong(song);
}

SongPtr LoadSongFromBytes(std::span<const std::uint8_t> bytes, music::LoadReport* report) {
    music::RegisterStreamOperations(music::MemoryStreamOperations());
    music::SetMemoryStreamModule(bytes.data(), bytes.size());
    SongPtr song(music::LoadSong(nullptr, report));
    // The stream is cleared whether or not loading succeeded, so no later load reads these bytes.
    music::SetMemoryStreamModule(nullptr, 0);
    return song;
}

}  // namespace vesk::test
