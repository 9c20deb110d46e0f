/*
 * Builds the 44-byte PCM header of a stereo 16-bit WAV at the output rate, with its RIFF and data
 * sizes derived from the byte count of the sound that follows.
 */
#include "tools/capture/wav_header.h"

#include "music/audio_output.h"
#include "music/heard_music.h"

namespace vesk::capture {

namespace {

// Lowest byte first: 0x12345678 over 4 bytes gives 78 56 34 12.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes) {
    std::vector<std::uint8_t> header;
    auto text = [&](const char* chars) {
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<std::uint8_t>(chars[i]));
    };
    text("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    PutLittleEndian(header, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);  // PCM
    PutLittleEndian(header, 2, 2);  // channels
    PutLittleEndian(header, music::OutputRate, 4);
    // Byte rate is the sample rate times the bytes per sound frame.
    PutLittleEndian(header, music::OutputRate * music::HeardBytesPerFrame, 4);
    PutLittleEndian(header, music::HeardBytesPerFrame, 2);
    PutLittleEndian(header, 16, 2);  // bits per sample
    text("data");
    PutLittleEndian(header, dataBytes, 4);
    return header;
}

}  // namespace vesk::capture
