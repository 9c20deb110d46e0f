/*
 * Renders a module through the music player on a virtual wave output and clock, and builds the WAV
 * header for that sound. PlayHeardMusic wires the player to a manually pumped AudioOutput, loads
 * the module and refuses it when no song loads or the player is silent. It then plays up to
 * `first` without keeping the sound, and from `first` to `end` hands the sink one block at a time.
 * A stop signal is checked between steps. FollowingMusicDevices sets up the other arrangement,
 * where the card follows a clock rather than being pumped by hand.
 */
#include "tools/capture/heard_music.h"

#include <algorithm>

#include "music/audio_output.h"
#include "music/virtual_output.h"
#include "platform/clock.h"
#include "tools/capture/stop_request.h"

namespace vesk::capture {

namespace {

// Appends the low `bytes` bytes of `value`, least significant first: 0x1234 with 2 bytes gives
// 0x34 then 0x12.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

// Layout: a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data chunk header, 44 bytes in
// all.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes) {
    std::vector<std::uint8_t> header;
    auto text = [&](const char* chars) {
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<std::uint8_t>(chars[i]));
    };
    text("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk header, so 36 plus the sound.
    PutLittleEndian(header, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);  // PCM
    PutLittleEndian(header, 2, 2);  // channels
    PutLittleEndian(header, music::OutputRate, 4);
    // Byte rate: at 44100 frames a second and 4 bytes a frame, 176400.
    PutLittleEndian(header, music::OutputRate * HeardBytesPerFrame, 4);
    PutLittleEndian(header, HeardBytesPerFrame, 2);
    PutLittleEndian(header, 16, 2);  // bits per sample
    text("data");
    PutLittleEndian(header, dataBytes, 4);
    return header;
}

HeardResult PlayHeardMusic(const std::vector<std::uint8_t>& module, std::uint64_t first,
                           std::uint64_t end, const HeardSink& sink, music::LoadReport* load) {
    platform::VirtualWaveOutput device;
    platform::VirtualClock clock;
    music::AudioOutput output;
    music::MusicDevices devices;
    devices.waveOutput = &device;
    devices.output = &output;
    devices.pump = music::AudioPump::Manual;
    devices.startWaitSeconds = 0.0;
    music::MusicPlayer player(module.data(), module.size(), clock, devices);
    // The report is filled before the checks below, so a caller can say why the module did not
    // load.
    if (load != nullptr) {
        *load = player.Load();
    }
    if (player.LoadedSong() == nullptr) {
        return HeardResult::NotAModule;
    }
    if (player.Silent()) {
        return HeardResult::NoOutput;
    }

    player.Start();
    // What comes before the span is played unheard: the replay's state depends on all of it.
    // In whole blocks of about ten seconds, each step as one call would make it, so that a stop
    // signal is heard.
    const auto blockFrames = static_cast<std::uint64_t>(output.blockFrames);
    const std::uint64_t stretch = blockFrames * 500;
    // `played` advances by at most one stretch and is capped at `first`; a `first` of 0 plays
    // nothing here. A null destination drops the sound.
    for (std::uint64_t played = 0; played < first;) {
        if (StopSignal() != 0)
            return HeardResult::Stopped;
        played = std::min(played + stretch, first);
        music::PlayVirtualOutput(output, device, played, nullptr);
    }
    std::vector<std::uint8_t> heard;
    heard.reserve(blockFrames * HeardBytesPerFrame);
    // The last block is cut at `end`. The position is read before the block plays, so it is the
    // one at the block's start. `heard` is cleared so the sink gets only this block. With `first`
    // equal to `end`, the sink is never called and the result is Played.
    for (std::uint64_t frame = first; frame < end; frame += blockFrames) {
        const music::MusicPosition position = player.MusicPosition();
        heard.clear();
        music::PlayVirtualOutput(output, device, std::min(frame + blockFrames, end), &heard);
        // The stop is checked before the sink, so a block played after a stop is not handed on.
        if (StopSignal() != 0)
            return HeardResult::Stopped;
        if (!sink(heard, position)) {
            return HeardResult::SinkFailed;
        }
    }
    return HeardResult::Played;
}

// Unlike PlayHeardMusic, this sets no AudioOutput, and the pump follows the clock instead of being
// driven by hand.
music::MusicDevices FollowingMusicDevices(platform::VirtualWaveOutput& soundCard) {
    music::MusicDevices devices;
    devices.waveOutput = &soundCard;
    devices.pump = music::AudioPump::FollowClock;
    devices.startWaitSeconds = 0.0;
    return devices;
}

}  // namespace vesk::capture
