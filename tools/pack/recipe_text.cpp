// Parser of the readable recipe table into recipe payloads: a count byte, then 16 bytes per
// instruction (opcode, mask, blend, d, a, b, p0..p3, reserved 16-bit, picture tag).
#include "tools/pack/recipe_text.h"

#include <array>
#include <charconv>
#include <sstream>

namespace vesk::pack {
namespace {

// Operation names by opcode.
constexpr std::array<std::string_view, 31> Operations = {
    "BlockNoise",     "Plasma",     "Cells",          "CosineWaves",
    "Checker",        "RadialSpot", "Fill",           "TilePicture",
    "PastePicture",   "Nop",        "SmoothNoise",    "CopyLayer",
    "Crossfade",      "MaskBlend",  "Shift",          "ReliefHorizontal",
    "CosineRemap",    "SineWarp",   "HardLight",      "Invert",
    "Blur",           "HsvAdjust",  "Rotate90",       "HsvColourize",
    "ReduceContrast", "Lighten",    "ReliefDiagonal", "Polar",
    "Displace",       "Rays",       "BlueToGrey",
};

// Each instruction fills this many payload bytes after the leading count byte, so a recipe of n
// instructions has a 1 + 16n byte payload; three instructions give 49.
constexpr std::size_t InstructionSize = 16;
// The count lives in one byte, so a recipe stops at 255 instructions; ParseRecipeText checks the
// count byte against this before appending.
constexpr std::size_t MaxInstructions = 255;

// The whole word must be an unsigned decimal no greater than limit; a sign, trailing characters as
// in "12x", an empty word or overflow of unsigned all fail.
bool ParseNumber(std::string_view word, unsigned limit, unsigned& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && value <= limit;
}

// One to four characters are accepted; packing them into a tag is left to MakeAssetTag.
bool ParseTag(std::string_view word, assets::AssetTag& tag) {
    if (word.empty() || word.size() > 4)
        return false;
    tag = assets::MakeAssetTag(word);
    return true;
}

// Names match exactly and case-sensitively and are tried before numbers, so both "Plasma" and "1"
// give opcode 1.
bool ParseOperation(std::string_view word, unsigned& opcode) {
    for (std::size_t i = 0; i < Operations.size(); ++i) {
        if (word == Operations[i]) {
            opcode = static_cast<unsigned>(i);
            return true;
        }
    }
    return ParseNumber(word, 255, opcode);  // opcodes above 30 are kept: they run as Nop
}

// One instruction line (already split into words) as 16 bytes, or a message.
bool ParseInstruction(const std::vector<std::string>& words, std::array<std::uint8_t, 16>& out,
                      std::string& error) {
    // Word 0 is the recipe tag, already read by ParseRecipeText; the other twelve words fill the
    // sixteen bytes.
    if (words.size() != 13) {
        error = "expected 13 fields, found " + std::to_string(words.size());
        return false;
    }
    unsigned opcode = 0;
    if (!ParseOperation(words[1], opcode)) {
        error = "unknown operation '" + words[1] + "'";
        return false;
    }
    out[0] = static_cast<std::uint8_t>(opcode);
    // Entry k takes word 2+k into byte 1+k; the two null entries skip blend (word 3, byte 2) and
    // reserved (word 11), which need their own checks. For example, "d" at k=2 comes from word 4
    // into byte 3.
    static constexpr std::array<const char*, 10> ByteFields = {
        "mask", nullptr, "d", "a", "b", "p0", "p1", "p2", "p3", nullptr};
    for (std::size_t field = 0; field < ByteFields.size(); ++field) {
        if (!ByteFields[field])
            continue;
        unsigned value = 0;
        if (!ParseNumber(words[2 + field], 255, value)) {
            error = std::string("bad ") + ByteFields[field] + " '" + words[2 + field] + "'";
            return false;
        }
        out[1 + field] = static_cast<std::uint8_t>(value);
    }
    // The blend byte is the character's own code, so "+" is stored as 0x2B; no set of allowed
    // characters is checked.
    if (words[3].size() != 1) {
        error = "blend must be one character, found '" + words[3] + "'";
        return false;
    }
    out[2] = static_cast<std::uint8_t>(words[3][0]);
    unsigned reserved = 0;
    if (!ParseNumber(words[11], 0xFFFF, reserved)) {
        error = "bad reserved '" + words[11] + "'";
        return false;
    }
    // Stored low byte first: 513 gives byte 10 = 1 and byte 11 = 2.
    out[10] = static_cast<std::uint8_t>(reserved);
    out[11] = static_cast<std::uint8_t>(reserved >> 8);
    // "-" leaves the tag zero, so an instruction without a picture ends in four zero bytes, also
    // written low byte first.
    assets::AssetTag picture = 0;
    if (words[12] != "-" && !ParseTag(words[12], picture)) {
        error = "bad picture tag '" + words[12] + "'";
        return false;
    }
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<std::uint8_t>(picture >> (8 * i));
    return true;
}

}  // namespace

bool ParseRecipeText(std::string_view text, std::vector<assets::ArchiveChunk>& recipes,
                     std::string& error) {
    // Cleared first, so after a failure the vector holds the recipes parsed before the bad line.
    recipes.clear();
    std::istringstream lines{std::string(text)};
    std::string line;
    // Every line is counted, blank and comment-only ones included, so the numbers in messages
    // match the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        // With no '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty())
            continue;

        const auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        };
        assets::AssetTag tag = 0;
        if (!ParseTag(words[0], tag))
            return fail("bad recipe tag '" + words[0] + "'");
        // A tag that was seen earlier but is not the last one means its lines are not together;
        // the lines A, A, B, A fail on the fourth.
        if (recipes.empty() || recipes.back().tag != tag) {
            for (const auto& recipe : recipes) {
                if (recipe.tag == tag)
                    return fail("recipe " + words[0] + " is split");
            }
            recipes.push_back({tag, 'T', {0}});
        }
        auto& payload = recipes.back().payload;
        // The check comes before parsing, so the 256th line is refused and the count byte never
        // wraps.
        if (payload[0] == MaxInstructions)
            return fail("more than 255 instructions");
        std::array<std::uint8_t, InstructionSize> instruction{};
        std::string message;
        if (!ParseInstruction(words, instruction, message))
            return fail(message);
        // The bytes are appended before the count is raised, so the payload size stays 1 + 16 ×
        // payload[0].
        payload.insert(payload.end(), instruction.begin(), instruction.end());
        ++payload[0];
    }
    return true;
}

}  // namespace vesk::pack
