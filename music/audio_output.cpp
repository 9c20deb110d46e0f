/*
 * Streams a song into a looping ring of 16-bit stereo blocks on a wave device. OpenOutput sizes
 * the blocks and the ring from the rate. StartOutput resets the song, fills every block once and
 * starts the device looping. From then on PumpAudio refills each block the device has moved past,
 * either from a thread every 5 ms or from the host when the pump is manual. Each fill records the
 * song's order and row, which HeardBlockPosition reports for the block being heard. StopOutput
 * waits out a refill in progress and joins the thread, and FreeSong's hook stops the running
 * output before its song is freed.
 */
#include "music/audio_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "music/mixer.h"
#include "music/replay.h"
#include "music/song.h"
#include "music/stream_operations.h"
#include "music/xm_loader.h"
#include "platform/relaxed_byte.h"
#include "platform/thread_priority.h"

namespace vesk::music {

namespace {

constexpr auto PollInterval = std::chrono::milliseconds(5);

// The output whose audio is running, so that FreeSong can stop it before the song goes away.
std::atomic<AudioOutput*> RunningOutput{nullptr};

void StopOutputPlaying(Song& song) {
    AudioOutput* output = RunningOutput.load(std::memory_order_acquire);
    if (output != nullptr && output->currentSong == &song) {
        StopOutput(*output, &song);
    }
}

void AudioThread(AudioOutput* output) {
    platform::RaiseThreadPriority();  // stays as it is where the process may not raise it
    // The stop request is seen at most one pump and one poll interval after it is raised.
    while (output->stopRequest.load() == 0) {
        PumpAudio(*output);
        std::this_thread::sleep_for(PollInterval);
    }
    output->finished.store(1, std::memory_order_release);
}

void StoreRecord(BlockPosition& record, std::uint8_t orderIndex, std::uint8_t row) {
    StoreRelaxed(record.orderIndex, orderIndex);
    StoreRelaxed(record.row, row);
}

}  // namespace

AudioOutput ShowOutput;

AudioOutput::~AudioOutput() {
    // Stops the song first, so that the thread and the mix area are gone before the device closes.
    if (currentSong != nullptr) {
        StopOutput(*this, currentSong);
    }
    CloseOutput(*this);
}

bool OpenOutput(AudioOutput& output, platform::WaveOutput& device, std::int32_t rate) {
    if (!StreamOperationsRegistered()) {
        return false;
    }
    // Reopening first closes the earlier device; outputRate is stored even when the rate is
    // refused.
    CloseOutput(output);
    output.outputRate = rate;
    if (rate < 1 || !device.Open(rate)) {
        return false;
    }
    output.device = &device;
    output.blockFrames = BlockFramesForRate(rate);
    output.ringFrames = RingFramesForBlock(output.blockFrames);
    // Integer division, so any frames beyond whole blocks are not counted.
    output.blockCount = output.ringFrames / output.blockFrames;
    output.rampFrames = RampFramesForRate(rate);
    ResetVoices(*output.replay, rate);
    return true;
}

void CloseOutput(AudioOutput& output) {
    if (output.device == nullptr) {
        return;
    }
    // Reset comes before the ring is freed below, because the device was given the ring's memory
    // to loop over.
    output.device->Reset();
    output.device->Close();
    output.device = nullptr;
    output.ringPlaying = false;
    output.ring.clear();
    output.ring.shrink_to_fit();
}

bool StartOutput(AudioOutput& output, Song* song) {
    if (song == nullptr || output.device == nullptr) {
        return false;
    }
    // Joins any earlier thread and frees the old mix area before they are made again.
    StopOutput(output, song);
    ResetReplay(*song, output.outputRate);
    ResetChannels(*output.replay, song->channelCount);
    output.currentSong = song;

    if (output.ringPlaying) {
        // A ring left playing by an earlier start is about to be replaced.
        output.device->Reset();
        output.ringPlaying = false;
    }
    const std::size_t ringSamples = static_cast<std::size_t>(output.ringFrames) * 2;
    output.blockPositions.assign(static_cast<std::size_t>(output.blockCount), BlockPosition{});
    output.ring.assign(ringSamples, 0);
    const std::size_t mixBytes = ringSamples * sizeof(float);
    output.mixArea.reset(static_cast<float*>(std::aligned_alloc(16, mixBytes)));
    // Without a song, PumpAudio and HeardBlockPosition return at once.
    if (!output.mixArea) {
        output.currentSong = nullptr;
        output.blockPositions.clear();
        return false;
    }
    std::memset(output.mixArea.get(), 0, mixBytes);

    output.fillPosition = 0;
    output.heardBlock.store(0, std::memory_order_release);
    // fillPosition starts at 0 and wraps back to 0 after the last block, so every block is filled
    // exactly once: with 4 blocks, 0, 1, 2, 3.
    do {
        FillBlock(output);
    } while (output.fillPosition != 0);

    output.device->PlayLooped(reinterpret_cast<const std::uint8_t*>(output.ring.data()),
                              ringSamples * sizeof(std::int16_t));
    output.ringPlaying = true;

    // Cleared before the thread starts, so a stop left over from the previous run does not end the
    // new thread at once.
    output.stopRequest.store(0);
    output.finished.store(0);
    RunningOutput.store(&output, std::memory_order_release);
    SetFreeSongStopHook(StopOutputPlaying);
    // With a manual pump no thread starts, and the host must call PumpAudio itself.
    if (output.pump == AudioPump::Thread) {
        output.thread = std::thread(AudioThread, &output);
    }
    return true;
}

bool StopOutput(AudioOutput& output, Song* song) {
    if (song == nullptr) {
        return false;
    }
    // Raised first, then the loop waits until no refill is mid-block, so the mix area is not freed
    // under FillBlock.
    output.stopRequest.store(1);
    while (output.busy.load() != 0) {
        std::this_thread::yield();
    }
    if (output.thread.joinable()) {
        output.thread.join();  // returns once the thread has raised `finished`
    }
    output.mixArea.reset();
    output.currentSong = nullptr;
    output.blockPositions.clear();
    output.blockPositions.shrink_to_fit();
    AudioOutput* running = &output;
    // Clears the hook's target only if it is still this output.
    RunningOutput.compare_exchange_strong(running, nullptr);
    return true;
}

// Block b takes the slice starting at b × blockFrames × 2 in both the float mix area and the
// 16-bit ring. The song advances by one block: its tick routine runs through the first callback,
// and the voices are mixed into the slice at the offsets the second callback is given.
void FillBlock(AudioOutput& output) {
    Song& song = *output.currentSong;
    const std::int32_t frames = output.blockFrames;
    const std::int32_t block = output.fillPosition;
    float* mix = output.mixArea.get() + static_cast<std::size_t>(block) * frames * 2;
    std::fill_n(mix, static_cast<std::size_t>(frames) * 2, 0.0f);

    PlayFrames(
        song, frames,
        [](Song& ticked) {
            if (ticked.tickRoutine != nullptr) {
                ticked.tickRoutine(ticked);
            }
        },
        [&](std::int32_t at, std::int32_t count) {
            MixVoices(output.replay->voices, output.rampFrames, mix + 2 * at, count);
        });
    StoreRecord(output.blockPositions[static_cast<std::size_t>(block)],
                static_cast<std::uint8_t>(song.orderIndex), static_cast<std::uint8_t>(song.row));
    ConvertBlock(output.ring.data() + static_cast<std::size_t>(block) * frames * 2, mix, frames);
    output.fillPosition = block + 1 == output.blockCount ? 0 : block + 1;
}

void PumpAudio(AudioOutput& output) {
    if (output.currentSong == nullptr || output.device == nullptr || !output.mixArea) {
        return;
    }
    // Turns bytes played into the ring block now playing: with a 4096-frame ring of 1024-frame
    // blocks, 10000 frames played gives 10000 % 4096 = 1808, which is block 1.
    const std::uint64_t frames = output.device->BytesPlayed() / BytesPerFrame;
    const auto playing = static_cast<std::int32_t>(
        (frames % static_cast<std::uint64_t>(output.ringFrames)) / output.blockFrames);
    // Fills up to, but never into, the block being played.
    while (output.fillPosition != playing) {
        output.busy.store(1);
        FillBlock(output);
        output.device->RingWritten();
        // Moves on by one block per refill and wraps at blockCount, so after a pump it names the
        // block now playing.
        std::int32_t heard = output.heardBlock.load(std::memory_order_relaxed) + 1;
        output.heardBlock.store(heard == output.blockCount ? 0 : heard, std::memory_order_release);
        output.busy.store(0);
    }
}

bool HeardBlockPosition(const AudioOutput& output, BlockPosition& position) {
    if (output.currentSong == nullptr || output.blockPositions.empty()) {
        return false;
    }
    auto heard = static_cast<std::size_t>(output.heardBlock.load(std::memory_order_acquire));
    // The song's order and row as they stood when that block was filled.
    const BlockPosition& record = output.blockPositions[heard];
    position.orderIndex = LoadRelaxed(record.orderIndex);
    position.row = LoadRelaxed(record.row);
    return true;
}

}  // namespace vesk::music
