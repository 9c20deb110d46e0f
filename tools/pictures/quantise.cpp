/*
 * Reduces a colour picture to a palette plus one index per pixel. MedianCut chooses starting
 * colours by splitting the pixel list into boxes, Refine moves them in k-means rounds, and
 * Quantise maps each pixel to its nearest entry while diffusing the error along alternating row
 * directions. Nearest with the weighted Distance is shared by refinement and dithering.
 */
#include "tools/pictures/quantise.h"

#include <algorithm>
#include <limits>

namespace vesk::pictures {
namespace {

float Axis(Vec3 c, int axis) {
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
}

// Green counts most, blue least, roughly as the eye weighs them.
float Distance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return 0.30f * d.x * d.x + 0.59f * d.y * d.y + 0.11f * d.z * d.z;
}

// colours is a copy because nth_element reorders it; each box is a range in it, so a split only
// partitions that range. The loop stops once no box of two or more colours has any spread, so
// fewer than count entries may return; one flat colour gives one entry.
std::vector<Vec3> MedianCut(std::vector<Vec3> colours, int count) {
    struct Box {
        std::size_t begin, end;
    };
    std::vector<Box> boxes{{0, colours.size()}};
    while (static_cast<int>(boxes.size()) < count) {
        // Split the box with the widest spread (weighted by its population).
        int bestBox = -1, bestAxis = 0;
        float bestScore = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                float lo = 1e9f, hi = -1e9f;
                for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                    lo = std::min(lo, Axis(colours[i], axis));
                    hi = std::max(hi, Axis(colours[i], axis));
                }
                // Spread is weighted by the square root of the box size: 400 colours with spread
                // 0.1 score 2 and win over 4 colours with spread 0.5, which score 1.
                float score = (hi - lo) * std::sqrt(float(boxes[b].end - boxes[b].begin));
                if (score > bestScore)
                    bestScore = score, bestBox = int(b), bestAxis = axis;
            }
        }
        if (bestBox < 0)
            break;
        Box box = boxes[bestBox];
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        auto middle = first + (last - first) / 2;
        // Only the middle is placed exactly; every value below it on the axis lies before it and
        // every value above lies after, which is all the two ranges need.
        std::nth_element(first, middle, last, [bestAxis](Vec3 a, Vec3 b) {
            return Axis(a, bestAxis) < Axis(b, bestAxis);
        });
        std::size_t split = box.begin + (box.end - box.begin) / 2;
        boxes[bestBox] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    std::vector<Vec3> palette;
    for (const Box& box : boxes) {
        Vec3 sum;
        for (std::size_t i = box.begin; i < box.end; ++i)
            sum += colours[i];
        // No box is empty, since only boxes of two or more colours are split, each at its
        // midpoint.
        palette.push_back(sum * (1.0f / float(box.end - box.begin)));
    }
    return palette;
}

// On a tie the lower index stays, since only a strictly smaller distance replaces the best.
int Nearest(const std::vector<Vec3>& palette, Vec3 c) {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        float d = Distance(palette[i], c);
        if (d < bestDistance)
            bestDistance = d, best = int(i);
    }
    return best;
}

void Refine(std::vector<Vec3>& palette, const std::vector<Vec3>& colours, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        std::vector<Vec3> sums(palette.size());
        std::vector<int> counts(palette.size(), 0);
        for (Vec3 c : colours) {
            int i = Nearest(palette, c);
            sums[i] += c;
            ++counts[i];
        }
        // An entry that wins no colour in a round keeps its previous value.
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (counts[i] > 0)
                palette[i] = sums[i] * (1.0f / float(counts[i]));
    }
}

}  // namespace

IndexedImage Quantise(const ColourImage& image, int colours, float diffusion) {
    IndexedImage out{image.width, image.height, {}, {}};
    out.palette = MedianCut(image.pixels, colours);
    Refine(out.palette, image.pixels, 8);
    out.indices.assign(image.pixels.size(), 0);

    // Error is added to a copy, so the input picture is left unchanged.
    std::vector<Vec3> work = image.pixels;
    auto at = [&](int x, int y) -> Vec3& {
        return work[static_cast<std::size_t>(y) * image.width + x];
    };
    for (int y = 0; y < image.height; ++y) {
        // Even rows run left to right, odd rows right to left; step mirrors dx, so the 7/16 share
        // always goes to the next pixel along the path.
        bool leftToRight = (y % 2) == 0;
        int step = leftToRight ? 1 : -1;
        for (int i = 0; i < image.width; ++i) {
            int x = leftToRight ? i : image.width - 1 - i;
            Vec3 wanted = at(x, y);
            // Accumulated error can push a value outside 0..1; the error passed on is measured
            // from the clamped colour.
            wanted = {Clamp01(wanted.x), Clamp01(wanted.y), Clamp01(wanted.z)};
            int index = Nearest(out.palette, wanted);
            out.indices[static_cast<std::size_t>(y) * image.width + x] =
                static_cast<std::uint8_t>(index);
            // With diffusion 0.85, 15% of each pixel's error is dropped, which softens the grain.
            Vec3 error = (wanted - out.palette[index]) * diffusion;
            auto spread = [&](int dx, int dy, float share) {
                int nx = x + dx * step, ny = y + dy;
                // dy is never negative, so only the lower bound of x and the upper bounds need
                // checks; error meant for a neighbour outside the picture is lost.
                if (nx >= 0 && nx < image.width && ny < image.height)
                    at(nx, ny) += error * share;
            };
            spread(1, 0, 7 / 16.0f);
            spread(-1, 1, 3 / 16.0f);
            spread(0, 1, 5 / 16.0f);
            spread(1, 1, 1 / 16.0f);
        }
    }
    return out;
}

}  // namespace vesk::pictures
