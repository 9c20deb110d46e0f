#include "platform/desktop/sdl_wave_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vesk::platform {

namespace {

// About 23 ms at 44100 Hz: small against the player's two-second ring.
constexpr Uint16 DeviceBufferFrames = 1024;

void Trampoline(void* self, Uint8* stream, int length) {
    static_cast<SdlWaveOutput*>(self)->FillDevice(stream, length);
}

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every step of a failed device search on stderr (eight lines without a sound
// card) and lets a program take those messages instead. SDL loads the library itself, so we
// set the handler on the same loaded copy, which stays loaded for the process.
void QuietAlsa() {
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return false;
        auto setHandler =
            reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler)
            setHandler(IgnoreAlsaMessage);
        return true;
    }();
    (void)done;
}

void SayNoSound() {
    std::fprintf(stderr, "vesk2002: no sound device (%s); the show runs silently\n",
                 SDL_GetError());
}

// Constant-initialized, so it is destroyed after every static output that may still play on it.
constinit SdlWaveOutput SoundCardOutput;

}  // namespace

WaveOutput& SoundCard() {
    return SoundCardOutput;
}

bool SdlWaveOutput::Open(int sampleRate) {
    Close();
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SayNoSound();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = Trampoline;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the device really wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SayNoSound();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard lock(closeMutex_);
        device_ = device;
    }
    bufferBytes_ = obtained.size;
    ring_ = nullptr;
    ringBytes_ = 0;
    readOffset_ = 0;
    copied_.store(0, std::memory_order_release);
    return true;
}

bool SdlWaveOutput::PlayLooped(const std::uint8_t* ring, std::size_t bytes) {
    if (device_ == 0 || ring == nullptr || bytes == 0) {
        return false;
    }
    SDL_LockAudioDevice(device_);
    ring_ = ring;
    ringBytes_ = bytes;
    readOffset_ = 0;
    copied_.store(0, std::memory_order_release);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::uint64_t SdlWaveOutput::BytesPlayed() {
    std::uint64_t copied = copied_.load(std::memory_order_acquire);
    return copied > bufferBytes_ ? copied - bufferBytes_ : 0;
}

void SdlWaveOutput::Reset() {
    if (device_ == 0) {
        return;
    }
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    ring_ = nullptr;
    ringBytes_ = 0;
    readOffset_ = 0;
    copied_.store(0, std::memory_order_release);
    SDL_UnlockAudioDevice(device_);
}

void SdlWaveOutput::Close() {
    // The player closes it, and so does the process exit's destructor: whichever comes
    // second, or runs at the same time, finds it closed.
    std::lock_guard lock(closeMutex_);
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    ring_ = nullptr;
    ringBytes_ = 0;
}

void SdlWaveOutput::RingWritten() {
    written_.fetch_add(1, std::memory_order_release);
}

void SdlWaveOutput::FillDevice(std::uint8_t* stream, int length) {
    std::size_t left = static_cast<std::size_t>(std::max(length, 0));
    if (ring_ == nullptr) {
        std::memset(stream, 0, left);
        return;
    }
    // Every block the player wrote before its last notice is seen whole.
    written_.load(std::memory_order_acquire);
    std::size_t done = 0;
    while (done < left) {
        std::size_t run = std::min(left - done, ringBytes_ - readOffset_);
        std::memcpy(stream + done, ring_ + readOffset_, run);
        done += run;
        readOffset_ = (readOffset_ + run) % ringBytes_;
    }
    copied_.fetch_add(left, std::memory_order_acq_rel);
}

}  // namespace vesk::platform
