// BitCast: the bits of one trivially copyable value read as another type of the same size.
// What std::bit_cast does, kept here because the browser build's C++ library lacks it; both
// compilers offer the builtin it rests on, which is constexpr as well.
#pragma once

#include <type_traits>

namespace vesk {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

}  // namespace vesk
