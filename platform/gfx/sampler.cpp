/*
 * Builds the Sampler that the inline sampling code reads: each level's ARGB texels and sizes, with
 * the filters and addressing narrowed to the cases that code handles.
 */
#include "platform/gfx/sampler.h"

#include <bit>

#include "platform/gfx/resources.h"

namespace vesk::gfx {

Sampler MakeSampler(const TextureLevel* levels, std::size_t count, TextureFilter minFilter,
                    TextureFilter magFilter, TextureFilter mipFilter, TextureAddress addressU,
                    TextureAddress addressV) {
    Sampler s;
    // Levels past MaxLevels are left out.
    s.levelCount = static_cast<int>(count < MaxLevels ? count : MaxLevels);
    for (int i = 0; i < s.levelCount; ++i) {
        const TextureLevel& level = levels[i];
        SamplerLevel& l = s.levels[i];
        l.texels = level.Texels();
        l.width = static_cast<int>(level.width);
        l.height = static_cast<int>(level.height);
        // Levels are power-of-two sized, so the trailing zeros give log2: width 64 gives 6, the
        // row shift.
        l.widthShift = std::countr_zero(level.width);
        l.fwidth = static_cast<float>(level.width);
        l.fheight = static_cast<float>(level.height);
    }
    // Anything but linear filters as point: a filter of None on min or mag means point.
    auto filter = [](TextureFilter f) {
        return f == TextureFilter::Linear ? TextureFilter::Linear : TextureFilter::Point;
    };
    s.minFilter = filter(minFilter);
    s.magFilter = filter(magFilter);
    s.mipFilter = mipFilter == TextureFilter::Linear || mipFilter == TextureFilter::Point
                      ? mipFilter
                      : TextureFilter::None;
    // Every address mode but Clamp wraps.
    s.wrapU = addressU != TextureAddress::Clamp;
    s.wrapV = addressV != TextureAddress::Clamp;
    // With equal min and mag filters and one level in use, the level of detail changes nothing, so
    // it is not worked out.
    s.needsLod =
        s.minFilter != s.magFilter || (s.mipFilter != TextureFilter::None && s.levelCount > 1);
    return s;
}

}  // namespace vesk::gfx
