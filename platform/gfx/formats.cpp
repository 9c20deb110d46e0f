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

const char* FormatName(Format format) {
    switch (format) {
        case Format::X8R8G8B8:
            return "X8R8G8B8";
        case Format::A8R8G8B8:
            return "A8R8G8B8";
        case Format::R5G6B5:
            return "R5G6B5";
        case Format::A4R4G4B4:
            return "A4R4G4B4";
        case Format::D24S8:
            return "D24S8";
        case Format::D24X4S4:
            return "D24X4S4";
        case Format::D24X8:
            return "D24X8";
        case Format::D15S1:
            return "D15S1";
        case Format::D32:
            return "D32";
        case Format::D16:
            return "D16";
        case Format::Other:
            return "other";
        case Format::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace vesk::gfx
