#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace updraft::test {

// Assembles a .NET binary-format stream by hand, one record (or one field) per call, with the
// layouts of the format document, so that tests can state expected streams and damaged ones.
//
//   NrbfStream s;
//   s.header(1).library(2, "Lib").classWithMembersAndTypes(1, "PlayerData", {...}) ...
class NrbfStream {
public:
    std::string bytes;

    // Fields.
    NrbfStream& u8(uint8_t value);
    NrbfStream& i32(int32_t value);
    // LengthPrefixedString: the byte count in 7-bit groups, low group first.
    NrbfStream& text(std::string_view value);
    NrbfStream& raw(std::string_view value);

    // Records (the record type byte and the fixed fields; member values follow separately).
    NrbfStream& header(int32_t rootId, int32_t headerId = -1, int32_t major = 1, int32_t minor = 0);
    NrbfStream& library(int32_t id, std::string_view name);
    // ClassInfo: object id, class name, member count and names.
    NrbfStream& classInfo(int32_t id, std::string_view name, std::initializer_list<std::string_view> members);
    NrbfStream& classWithId(int32_t id, int32_t metadataId);
    NrbfStream& string(int32_t id, std::string_view value); // BinaryObjectString
    NrbfStream& reference(int32_t id);                      // MemberReference
    NrbfStream& null();                                     // ObjectNull
    NrbfStream& nulls256(uint8_t count);                    // ObjectNullMultiple256
    NrbfStream& nulls(int32_t count);                       // ObjectNullMultiple
    NrbfStream& stringArray(int32_t id, int32_t length);    // ArraySingleString
    NrbfStream& end();                                      // MessageEnd

    // The root class record of PlayerData with full member types (ClassWithMembersAndTypes).
    NrbfStream& playerDataClass(int32_t id, int32_t libraryId);
    // The list class record with full member types (SystemClassWithMembersAndTypes).
    NrbfStream& listClass(int32_t id);

    static constexpr std::string_view listName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";
};

} // namespace updraft::test
