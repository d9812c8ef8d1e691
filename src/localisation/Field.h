#pragma once

#include <string>

namespace updraft {

// One entry of a language pack: the tag a label names and the text it shows in that language.
struct Field {
    std::string tag;
    std::string text;
};

} // namespace updraft
