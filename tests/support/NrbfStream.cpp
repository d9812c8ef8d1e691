/*
 * Appends the bytes of .NET binary-format records to one string. The record methods are built from
 * the field methods and return the stream, so calls chain in the order the bytes must appear.
 * Nothing checks that order, the ids or the counts, which leaves a test free to build a broken
 * stream.
 */
#include "NrbfStream.h"

namespace updraft::test {

NrbfStream& NrbfStream::u8(uint8_t value) {
    bytes.push_back(static_cast<char>(value));
    return *this;
}

NrbfStream& NrbfStream::i32(int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    // Low byte first: 300 becomes 2C 01 00 00, and -1 becomes FF four times.
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
}

NrbfStream& NrbfStream::text(std::string_view value) {
    auto length = static_cast<uint32_t>(value.size());
    while (length >= 0x80) {
        // The high bit says another group follows, and the cast drops all above the low byte. A
        // length of 300 gives AC, then 02.
        u8(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    u8(static_cast<uint8_t>(length));
    return raw(value);
}

NrbfStream& NrbfStream::raw(std::string_view value) {
    bytes.append(value);
    return *this;
}

NrbfStream& NrbfStream::header(int32_t rootId, int32_t headerId, int32_t major, int32_t minor) {
    return u8(0).i32(rootId).i32(headerId).i32(major).i32(minor);
}

NrbfStream& NrbfStream::library(int32_t id, std::string_view name) { return u8(12).i32(id).text(name); }

NrbfStream& NrbfStream::classInfo(int32_t id, std::string_view name, std::initializer_list<std::string_view> members) {
    i32(id).text(name).i32(static_cast<int32_t>(members.size()));
    for (std::string_view member : members) text(member);
    return *this;
}

// Reuses the member layout of the earlier class record whose object id is `metadataId`, so no
// names or types are repeated.
NrbfStream& NrbfStream::classWithId(int32_t id, int32_t metadataId) { return u8(1).i32(id).i32(metadataId); }
NrbfStream& NrbfStream::string(int32_t id, std::string_view value) { return u8(6).i32(id).text(value); }
NrbfStream& NrbfStream::reference(int32_t id) { return u8(9).i32(id); }
NrbfStream& NrbfStream::null() { return u8(10); }
NrbfStream& NrbfStream::nulls256(uint8_t count) { return u8(13).u8(count); }
NrbfStream& NrbfStream::nulls(int32_t count) { return u8(14).i32(count); }
NrbfStream& NrbfStream::stringArray(int32_t id, int32_t length) { return u8(17).i32(id).i32(length); }
NrbfStream& NrbfStream::end() { return u8(11); }

NrbfStream& NrbfStream::playerDataClass(int32_t id, int32_t libraryId) {
    u8(5).classInfo(id, "PlayerData", {"currency", "dailyRewardDate", "skinOwned", "trailOwned", "colorOwned"});
    // BinaryTypeEnums: Primitive, String, SystemClass ×3; then the additional infos:
    // Int32 for the primitive and the class name of each list.
    u8(0).u8(1).u8(3).u8(3).u8(3);
    // Strings need no additional info, so five members have only four entries here: the
    // primitive's type code and three class names.
    u8(8).text(listName).text(listName).text(listName);
    return i32(libraryId);
}

NrbfStream& NrbfStream::listClass(int32_t id) {
    // A system class record carries no library id, so unlike playerDataClass() it ends with the
    // type infos.
    u8(4).classInfo(id, listName, {"_items", "_size", "_version"});
    // StringArray, Primitive, Primitive; Int32 twice.
    return u8(6).u8(0).u8(0).u8(8).u8(8);
}

} // namespace updraft::test
