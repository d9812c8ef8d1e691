#pragma once

#include "platform/services/LinkOpener.h"

#include <string>
#include <vector>

namespace updraft {

// Links for tests: every link asked for is kept in order; `accepts` says what openLink answers.
class FakeLinkOpener final : public LinkOpener {
public:
    std::vector<std::string> opened;
    bool accepts = true;

    bool openLink(std::string_view url) override {
        opened.emplace_back(url);
        return accepts;
    }
};

} // namespace updraft
