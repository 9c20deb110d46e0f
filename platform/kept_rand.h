// Keeps the C library's rand() sequence across a stretch of code that calls rand(): while a
// KeptRandSequence lives, rand() draws from a scratch sequence of its own; once it is gone,
// rand() goes on exactly where it was, as if the stretch had never called it.
#pragma once

namespace vesk::platform {

class KeptRandSequence {
  public:
    KeptRandSequence();
    ~KeptRandSequence();
    KeptRandSequence(const KeptRandSequence&) = delete;
    KeptRandSequence& operator=(const KeptRandSequence&) = delete;

  private:
    // The scratch sequence where the desktop keeps it (the browser keeps a copy of its state).
    [[maybe_unused]] alignas(8) char scratch_[128];
    void* kept_ = nullptr;  // what restores the sequence
};

}  // namespace vesk::platform
