/*
 * Advances a virtual wave device to a target frame at most a block at a time, pumping the output
 * after each step, and describes music devices that follow that clock.
 */
#include "music/virtual_output.h"

#include <algorithm>

namespace vesk::music {

void PlayVirtualOutput(AudioOutput& output, platform::VirtualWaveOutput& device,
                       std::uint64_t frame, std::vector<std::uint8_t>* heard) {
    if (output.currentSong == nullptr || output.blockFrames == 0) {
        return;
    }
    for (;;) {
        // Example: played 100, frame 1000 and blocks of 256 give steps 256, 256, 256 and 132.
        const std::uint64_t played = device.BytesPlayed() / BytesPerFrame;
        if (played >= frame) {
            return;
        }
        // Never more than a block between pumps, so no block is skipped however far it goes.
        const std::uint64_t step = std::min<std::uint64_t>(frame - played, output.blockFrames);
        device.Advance(step * BytesPerFrame, heard);
        PumpAudio(output);
    }
}

MusicDevices FollowingMusicDevices(platform::VirtualWaveOutput& soundCard) {
    MusicDevices devices;
    devices.waveOutput = &soundCard;
    devices.pump = AudioPump::FollowClock;
    devices.startWaitSeconds = 0.0;
    return devices;
}

}  // namespace vesk::music
