// vesk-pictures: renders the show's six pictures and writes them as 16-colour palette PNGs.
// Regenerate (from the repository root, after building the target vesk-pictures):
//   build/tools/pictures/vesk-pictures data/font/AsseenonTV.ttf data/pictures [TAG...]
// The output is deterministic: the same sources give the same files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pictures/palette_png.h"
#include "tools/pictures/quantise.h"
#include "tools/pictures/scenes.h"

int main(int argc, char** argv) {
    using namespace vesk::pictures;
    if (argc < 3) {
        std::fprintf(stderr, "usage: vesk-pictures FONT.ttf OUTDIR [TAG...]\n");
        return 2;
    }
    const std::string font = argv[1], dir = argv[2];
    std::vector<std::string> only(argv + 3, argv + argc);
    if (std::FILE* f = std::fopen(font.c_str(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "vesk-pictures: cannot read the font %s\n", font.c_str());
        return 1;
    }
    for (const PictureSpec& picture : Pictures()) {
        bool wanted = only.empty();
        for (const std::string& tag : only)
            wanted = wanted || tag == picture.tag;
        if (!wanted)
            continue;
        IndexedImage indexed = Quantise(picture.paint(font), 16, 0.85f);
        std::string path = dir + "/" + picture.tag + ".png";
        if (!WritePalettePng(path, indexed)) {
            std::fprintf(stderr, "vesk-pictures: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
