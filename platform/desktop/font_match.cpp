// MatchFace through fontconfig: the face the desktop would choose for a family, with the
// synthesis (emboldening, slant) fontconfig asks for when the face lacks the weight or slant.
#include "platform/font_match.h"

#include <fontconfig/fontconfig.h>

namespace vesk::platform {

// Builds a query pattern, lets the configuration and then the defaults fill it in, and takes the
// best match. The result is true only when that match names a file. Fields of `matched` that the
// match lacks keep their earlier values.
bool MatchFace(const std::string& family, int pixelHeight, bool bold, bool italic,
               MatchedFace& matched) {
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FC_SCALABLE prefers outline faces that can be drawn at any pixel height.
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration substitution runs before the defaults, the order FcFontMatch expects of a
    // query.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr)
        return false;

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        found = true;
        // The strings are copied out before FcPatternDestroy frees the matched pattern that owns
        // them.
        matched.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
            matched.index = index;
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) {
            matched.embolden = embolden == FcTrue;
        }
        FcMatrix* matrix = nullptr;
        // The 2×2 matrix is the slant fontconfig asks to be synthesised.
        if (FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
            matched.hasMatrix = true;
            matched.matrix = {matrix->xx, matrix->xy, matrix->yx, matrix->yy};
        }
        FcChar8* name = nullptr;
        // This is the family of the face actually chosen, which can differ from the one asked for.
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
            matched.family = reinterpret_cast<const char*>(name);
        }
    }
    FcPatternDestroy(font);
    return found;
}

}  // namespace vesk::platform
