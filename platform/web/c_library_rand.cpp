// The C library's rand() and srand() as the desktop's C library has them, for the browser build:
// the show's flicker comes from rand(), and the browser's own C library has another generator,
// so without these the page's frames would not be the native show's. The generator is the
// additive feedback one, r[i] = r[i - 3] + r[i - 31] (mod 2^32), seeded by a
// multiplicative congruential sequence (16807, mod 2^31 - 1), with the first 310 outputs
// dropped; each result is the state's value shifted right by one.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/kept_rand.h"

namespace {

constexpr int Degree = 31;
constexpr int Separation = 3;

struct RandState {
    std::array<std::uint32_t, Degree> table{};
    int front = Separation;  // r[i - 3] relative to the rear
    int rear = 0;            // r[i - 31]
};

RandState& State();

std::uint32_t Next(RandState& state) {
    std::uint32_t& value = state.table[static_cast<std::size_t>(state.front)];
    value += state.table[static_cast<std::size_t>(state.rear)];
    const std::uint32_t result = value >> 1;
    state.front = (state.front + 1) % Degree;
    state.rear = (state.rear + 1) % Degree;
    return result;
}

void Seed(RandState& state, unsigned seed) {
    std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
    state.table[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < Degree; ++i) {
        // 16807 × word mod (2^31 − 1), without overflow (Schrage's method).
        const std::int32_t high = word / 127773;
        const std::int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0)
            word += 2147483647;
        state.table[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(word);
    }
    state.front = Separation;
    state.rear = 0;
    for (int i = 0; i < 10 * Degree; ++i)
        Next(state);
}

RandState& State() {
    static RandState state = [] {
        RandState fresh;
        Seed(fresh, 1);  // as if srand(1), where a new process starts
        return fresh;
    }();
    return state;
}

}  // namespace

extern "C" {

void srand(unsigned seed) {
    Seed(State(), seed);
}

int rand() {
    return static_cast<int>(Next(State()));
}

}  // extern "C"

namespace vesk::platform {

// The browser's side of kept_rand.h: the generator's state is ours, so it is copied and put back.
KeptRandSequence::KeptRandSequence() : kept_(new RandState(State())) {}

KeptRandSequence::~KeptRandSequence() {
    RandState* kept = static_cast<RandState*>(kept_);
    State() = *kept;
    delete kept;
}

}  // namespace vesk::platform
