// The WAV file's header for the heard music (music/heard_music.h): 16-bit stereo PCM at the
// output rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk::capture {

inline constexpr std::size_t WavHeaderBytes = 44;
// The longest sound written: its WAV stays below the 4 GiB of the header's size fields.
inline constexpr double MaxHeardSeconds = 20000.0;

// The header of a WAV holding `dataBytes` of the heard music.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes);

}  // namespace vesk::capture
