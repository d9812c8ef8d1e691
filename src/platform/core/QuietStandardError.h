#pragma once

#include <cstdio>
#include <string>

namespace updraft {

// The libraries under SDL print their own complaints on standard error while they look for a
// display or a sound device (a dozen lines on a machine without a sound card). While this
// lives, standard error goes to a temporary file; its lines then go to the log as debug lines
// that start with `topic`. Process-wide: anything another thread prints meanwhile goes there too.
class QuietStandardError {
public:
    explicit QuietStandardError(std::string topic);
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    std::string topic;
    std::FILE* captured = nullptr;
    int saved = -1;
};

} // namespace updraft
