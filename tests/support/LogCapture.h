#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updraft::test {

// Collects every log line written while it exists (and keeps standard error quiet).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return captured; }
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear() { captured.clear(); }

private:
    int sinkId;
    std::vector<std::string> captured;
};

} // namespace updraft::test
