#pragma once

#include <string_view>

namespace updraft {

// Opens a link in the platform's browser or store.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the link was handed to the platform; a refused link is logged and false.
    virtual bool openLink(std::string_view url) = 0;
};

} // namespace updraft
