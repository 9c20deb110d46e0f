// The desktop's side of kept_rand.h: the C library's rand() draws from random()'s state, which
// initstate() switches to another array (saving where the old one was) and setstate() back.
#include "platform/kept_rand.h"

#include <cstdlib>

namespace vesk::platform {

KeptRandSequence::KeptRandSequence() : kept_(initstate(1, scratch_, sizeof scratch_)) {}

KeptRandSequence::~KeptRandSequence() {
    setstate(static_cast<char*>(kept_));
}

}  // namespace vesk::platform
