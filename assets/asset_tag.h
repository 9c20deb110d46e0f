// AssetTag: up to four characters compared as one 32-bit value, first character in the low
// byte, shorter names padded with zero bytes ("GAY" is G, A, Y, 0). Case-sensitive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::assets {

using AssetTag = std::uint32_t;

// The tag of a name of at most four characters (longer names keep their first four).
constexpr AssetTag MakeAssetTag(std::string_view name) {
    AssetTag tag = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i) {
        tag |= static_cast<AssetTag>(static_cast<std::uint8_t>(name[i])) << (8 * i);
    }
    return tag;
}

// The tag's characters up to its first zero byte ("GAY" for G, A, Y, 0).
inline std::string AssetTagName(AssetTag tag) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c == 0)
            break;
        name += c;
    }
    return name;
}

}  // namespace vesk::assets
