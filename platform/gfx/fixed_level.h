// One mip level stepped in fixed point across an affine span: texel coordinates in 1/65536
// texel, from the span start plus i steps (computed, not accumulated).
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/gfx/sampler.h"

namespace vesk::gfx {

struct FixedLevel {
    const SamplerLevel* level;
    std::int64_t u0, du, v0, dv;

    FixedLevel(const SamplerLevel& l, bool bilinear, float u, float v, float dudx, float dvdx)
        : level(&l) {
        float offset = bilinear ? 0.5f : 0.0f;  // bilinear blends around texel centres
        u0 = std::llrint((static_cast<double>(u) * l.fwidth - offset) * 65536.0);
        v0 = std::llrint((static_cast<double>(v) * l.fheight - offset) * 65536.0);
        du = std::llrint(static_cast<double>(dudx) * l.fwidth * 65536.0);
        dv = std::llrint(static_cast<double>(dvdx) * l.fheight * 65536.0);
    }

    template <bool Bilinear>
    VESK_INLINE std::uint32_t At(std::int64_t i, bool wrapU, bool wrapV) const {
        const SamplerLevel& l = *level;
        std::int64_t tu = u0 + du * i, tv = v0 + dv * i;
        if constexpr (Bilinear) {
            // Rounded to 1/256 texel, as the per-pixel sampler does.
            tu += 128;
            tv += 128;
        }
        std::int64_t x = tu >> 16, y = tv >> 16;
        if constexpr (!Bilinear) {
            int xa = detail::Address(x, l.width, wrapU), ya = detail::Address(y, l.height, wrapV);
            return l.texels[(ya << l.widthShift) + xa];
        } else {
            auto fx = static_cast<std::uint32_t>((tu >> 8) & 255);
            auto fy = static_cast<std::uint32_t>((tv >> 8) & 255);
            int xa = detail::Address(x, l.width, wrapU),
                xb = detail::Address(x + 1, l.width, wrapU);
            int ya = detail::Address(y, l.height, wrapV),
                yb = detail::Address(y + 1, l.height, wrapV);
            const std::uint32_t* rowA = l.texels + (ya << l.widthShift);
            const std::uint32_t* rowB = l.texels + (yb << l.widthShift);
            return argb::Bilinear(rowA[xa], rowA[xb], rowB[xa], rowB[xb], fx, fy);
        }
    }
};

// Calls shade(bilinear, blended) with both as compile-time constants, for the span loops
// made once per filter and level blend.
template <class Shade>
inline void WithFilter(bool bilinear, bool blended, Shade shade) {
    using Yes = std::true_type;
    using No = std::false_type;
    if (blended) {
        if (bilinear)
            return shade(Yes{}, Yes{});
        return shade(No{}, Yes{});
    }
    if (bilinear)
        return shade(Yes{}, No{});
    return shade(No{}, No{});
}

}  // namespace vesk::gfx
