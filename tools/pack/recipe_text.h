// The readable form of texture recipes (data/recipes.txt): one instruction per line,
//   TAG  Operation  mask  blend  d  a  b  p0  p1  p2  p3  reserved  picture
// where Operation is an operation name or its opcode, blend one of = + - ^ * (or any other
// single character), reserved the 16-bit number stored in the instruction's reserved bytes and
// picture a tag or "-" for none. The lines of one recipe stand together; '#' starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/archive_writer.h"

namespace vesk::pack {

// The recipe chunks ('T') in order of appearance, or false with a message naming the line.
bool ParseRecipeText(std::string_view text, std::vector<assets::ArchiveChunk>& recipes,
                     std::string& error);

}  // namespace vesk::pack
