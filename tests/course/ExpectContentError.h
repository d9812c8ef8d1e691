#pragma once

#include "course/ContentReader.h"

#include <gtest/gtest.h>

#include <string>

namespace updraft::test {

// Expects `parse` to reject its content with a ContentError whose message holds `message`.
template <class Parse>
void expectContentError(Parse parse, const std::string& message, const std::string& why) {
    try {
        parse();
        ADD_FAILURE() << why << ": accepted";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << why << ": " << e.what();
    }
}

} // namespace updraft::test
