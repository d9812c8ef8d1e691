/*
 * Redirects the standard error descriptor itself, so output from C libraries is caught too. The
 * destructor restores it before logging, since logDebug may print there. A saved of -1 means no
 * redirection took place.
 */
#include "QuietStandardError.h"

#include "platform/core/Log.h"

#include <unistd.h>

namespace updraft {

QuietStandardError::QuietStandardError(std::string what) : topic(std::move(what)) {
    std::fflush(stderr);
    captured = std::tmpfile();
    saved = captured ? ::dup(STDERR_FILENO) : -1;
    if (saved >= 0 && ::dup2(::fileno(captured), STDERR_FILENO) < 0) {
        ::close(saved);
        saved = -1;
    }
}

QuietStandardError::~QuietStandardError() {
    if (saved >= 0) {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::rewind(captured);
        char text[512];
        while (std::fgets(text, sizeof text, captured)) {
            // A line over 511 characters arrives in pieces, each logged separately.
            std::string line = text;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            if (!line.empty()) logDebug(topic + ": " + line);
        }
    }
    if (captured) std::fclose(captured);
}

} // namespace updraft
