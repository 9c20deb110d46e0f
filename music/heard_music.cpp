/*
 * Plays a module on a virtual wave output with a manual pump. The mixed audio for frames first up
 * to end goes to a sink in block-sized chunks, each paired with the music position read before
 * that chunk is played. Frames before first are played but not captured. A stop request or a
 * failing sink ends the run early with its own result.
 */
#include "music/heard_music.h"

#include <algorithm>

#include "music/audio_output.h"
#include "music/virtual_output.h"
#include "platform/clock.h"
#include "platform/virtual_wave_output.h"

namespace vesk::music {

HeardResult PlayHeardMusic(const std::vector<std::uint8_t>& module, std::uint64_t first,
                           std::uint64_t end, const HeardSink& sink, const StopTest& stopNow,
                           LoadReport* load) {
    const auto stopped = [&stopNow] { return stopNow && stopNow(); };
    platform::VirtualWaveOutput device;
    platform::VirtualClock clock;
    AudioOutput output;
    MusicDevices devices;
    devices.waveOutput = &device;
    devices.output = &output;
    devices.pump = AudioPump::Manual;
    devices.startWaitSeconds = 0.0;
    MusicPlayer player(module.data(), module.size(), clock, devices);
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
    // is heard.
    const auto blockFrames = static_cast<std::uint64_t>(output.blockFrames);
    // This is 500 blocks: 442000 frames, about 10 s, at 44100 Hz.
    const std::uint64_t stretch = blockFrames * 500;
    for (std::uint64_t played = 0; played < first;) {
        if (stopped())
            return HeardResult::Stopped;
        played = std::min(played + stretch, first);
        PlayVirtualOutput(output, device, played, nullptr);
    }
    std::vector<std::uint8_t> heard;
    heard.reserve(blockFrames * HeardBytesPerFrame);
    for (std::uint64_t frame = first; frame < end; frame += blockFrames) {
        const MusicPosition position = player.MusicPosition();
        heard.clear();
        // The last chunk may be shorter than a block, because it ends at end.
        PlayVirtualOutput(output, device, std::min(frame + blockFrames, end), &heard);
        if (stopped())
            return HeardResult::Stopped;
        if (!sink(heard, position)) {
            return HeardResult::SinkFailed;
        }
    }
    return HeardResult::Played;
}

}  // namespace vesk::music
