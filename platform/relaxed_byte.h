// Relaxed atomic loads and stores of a plain byte that lives in an ordinary record (what
// std::atomic_ref<std::uint8_t> does, which the browser build's C++ library lacks). Both
// compilers' atomic builtins work on any suitably aligned object.
#pragma once

#include <cstdint>

namespace vesk {

inline std::uint8_t LoadRelaxed(const std::uint8_t& byte) {
    return __atomic_load_n(&byte, __ATOMIC_RELAXED);
}

inline void StoreRelaxed(std::uint8_t& byte, std::uint8_t value) {
    __atomic_store_n(&byte, value, __ATOMIC_RELAXED);
}

}  // namespace vesk
