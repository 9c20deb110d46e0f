// vesk-compose: synthesises the show's instruments and writes the composed tune as an XM
// module. Its output is committed; regenerate it from the repository root with
//
//   cmake --build build --target vesk-compose && build/tools/compose/vesk-compose data/music.xm
//
// The same program always writes the same bytes.
#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/compose/arrangement.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk-compose OUTPUT.xm\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = vesk::test::WriteXm(vesk::compose::ComposeModule());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vesk-compose: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
