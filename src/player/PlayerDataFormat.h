#pragma once

#include "player/PlayerData.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace updraft {

// The root of a readable stream is some other class than PlayerData. Unlike a damaged stream
// (nrbf::FormatError) this is a type error, which callers pass on without logging.
class WrongRootTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PlayerData as one .NET binary-format object graph, the content of the player data file.
class PlayerDataFormat {
public:
    // The library under which the stream presents PlayerData's class.
    static constexpr std::string_view libraryName = "Updraft, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view listClassName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    // The stream exactly as the standard .NET serializer writes this record (apart from the
    // library name). Throws nrbf::FormatError for text that is not UTF-8.
    static std::string encode(const PlayerData& data);
    // Reads any conforming stream whose root is a PlayerData class with its five members. A
    // null list member reads as an empty list.
    // Throws nrbf::FormatError for a damaged or unfitting stream, WrongRootTypeError when the
    // root is another class.
    static PlayerData decode(std::string_view bytes);
};

} // namespace updraft
