// Lookup over the table that vesk-embed generates at build time.
#include "data/embedded.h"

#include <cstddef>

namespace vesk::data {

// One record of the generated table: a name compared as a C string against lookups, and where the
// medium's bytes start and how many there are.
struct EmbeddedEntry {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
};
extern const EmbeddedEntry EmbeddedEntries[];
extern const std::size_t EmbeddedEntryCount;

// Scans the table in order and returns the first entry whose name matches, so a later duplicate
// name is never found; no match gives the empty span.
std::span<const std::uint8_t> FindEmbedded(std::string_view name) {
    for (std::size_t i = 0; i < EmbeddedEntryCount; ++i) {
        if (name == EmbeddedEntries[i].name) {
            return {EmbeddedEntries[i].bytes, EmbeddedEntries[i].size};
        }
    }
    return {};
}

std::string_view EmbeddedText(std::string_view name) {
    auto bytes = FindEmbedded(name);
    // Views the same bytes as characters without copying them; an absent medium gives an empty
    // view.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace vesk::data
