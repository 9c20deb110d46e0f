/*
 * Gives the bits per pixel of each colour format known here, and 0 for any other format.
 */
#include "platform/gfx/types.h"

namespace vesk::gfx {

int BitsPerPixel(Format format) {
    switch (format) {
        case Format::X8R8G8B8:
        case Format::A8R8G8B8:
            return 32;
        case Format::R5G6B5:
        case Format::A4R4G4B4:
            return 16;
        default:
            return 0;
    }
}

}  // namespace vesk::gfx
