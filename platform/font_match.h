// Which font file a family name, weight and slant stand for on this machine, and the synthesis
// the face needs: the glyph rasteriser's lookup by name (fontconfig on the desktop; the browser
// has no fonts to look up, so there nothing matches).
#pragma once

#include <string>

namespace vesk::platform {

// A 2 × 2 transform of the outlines (the slant of a synthetic italic).
struct OutlineMatrix {
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
};

struct MatchedFace {
    std::string file;
    int index = 0;
    bool embolden = false;
    bool hasMatrix = false;
    OutlineMatrix matrix;
    std::string family;
};

// False when no face matches.
bool MatchFace(const std::string& family, int pixelHeight, bool bold, bool italic,
               MatchedFace& matched);

}  // namespace vesk::platform
