// The six pictures of the show: what each one shows, and its caption.
#pragma once

#include <string>
#include <vector>

#include "tools/pictures/raytracer.h"

namespace vesk::pictures {

struct PictureSpec {
    std::string tag;  // archive tag, also the file name
    ColourImage (*paint)(const std::string& fontPath);
};

const std::vector<PictureSpec>& Pictures();

}  // namespace vesk::pictures
