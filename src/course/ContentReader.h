#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace updraft {

// A fault in an authored content file. The message names the file and the field
// ("data/levels.json: levels[2].rowCount: expected a whole number"), or the line and column
// of a syntax error.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a parsed content file together with its place in it, so that every read can
// say where it failed. Reads throw ContentError.
class ContentNode {
public:
    ContentNode(const nlohmann::json& value, std::string source, std::string path = {})
        : node(&value), sourceName(std::move(source)), fieldPath(std::move(path)) {}

    // Parses a whole file's text; a syntax error names the line and column.
    static nlohmann::json parse(std::string_view text, const std::string& source);
    // The text of a file, or of an asset ("data/levels.json"); a missing or unreadable one is
    // a ContentError too.
    static std::string readFile(const std::filesystem::path& file, const std::string& source);
    static std::string readAsset(std::string_view assetName);

    const nlohmann::json& json() const { return *node; }
    const std::string& path() const { return fieldPath; }
    bool has(std::string_view key) const;

    // A required member of an object.
    ContentNode member(std::string_view key) const;
    // An element of an array.
    ContentNode at(size_t index) const;
    // Elements of an array (the node must be one).
    size_t size() const;
    // Rejects members other than these, so that a misspelt field is not silently ignored.
    void allowOnly(std::initializer_list<std::string_view> keys) const;

    float number() const;
    int32_t wholeNumber() const;
    bool boolean() const;
    std::string text() const;
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels from 0 to 1.
    Color color() const;

    [[noreturn]] void fail(std::string_view problem) const;

private:
    const nlohmann::json* node;
    std::string sourceName;
    std::string fieldPath;
};

} // namespace updraft
