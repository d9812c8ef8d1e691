#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The object graph of one stream in the .NET Remoting Binary Format ([MS-NRBF]): strings,
// class instances and arrays, linked by ids. NrbfReader builds it from bytes and NrbfWriter
// turns it back into bytes; the player data file is one such stream.
namespace updraft::nrbf {

// A stream that does not fit the format, or a graph that cannot be written in it.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};
// The record type's name in the format document, or "unknown".
std::string_view recordTypeName(RecordType type);

// Strings in a stream are UTF-8; this refuses overlong forms, surrogates and values past U+10FFFF.
bool isValidUtf8(std::string_view text);

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// The byte count of a primitive value of fixed width; 0 for Char, Decimal, Null and String,
// whose lengths depend on the value.
size_t fixedSize(PrimitiveType type);

enum class ArrayShape : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// The declared type of a class member or of an array's items.
struct TypeInfo {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null; // Primitive and PrimitiveArray
    std::string className;                         // SystemClass and Class
    std::string library;                           // Class: the library's name

    static TypeInfo of(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
    static TypeInfo of(BinaryType type) { return {type, PrimitiveType::Null, {}, {}}; }
    static TypeInfo systemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), {}};
    }
    bool operator==(const TypeInfo&) const = default;
};

// What a class record tells about its class. Every instance of one class in a stream shares
// one, as the stream writes the description once and refers to it afterwards.
struct ClassMetadata {
    std::string name;
    std::optional<std::string> library; // absent for classes of the system library
    std::vector<std::string> memberNames;
    std::optional<std::vector<TypeInfo>> memberTypes; // absent when the record carries no types
};

// One member value or array item.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };

    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;
    int32_t nullCount = 1; // Null: a run of this many nulls, counting as that many slots
    int32_t object = 0;    // Object: the key of a string, class or array in the graph
    uint64_t bits = 0;     // Primitive: the value's little-endian bytes (Char: its UTF-8 bytes)
    std::string text;      // Primitive Decimal: its text

    static Value null(int32_t count = 1);
    static Value int32(int32_t value);
    static Value objectRef(int32_t key);
    int32_t asInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    // How many slots of a class or array this value fills.
    int32_t slots() const { return kind == Kind::Null ? nullCount : 1; }
};

struct Object {
    enum class Kind : uint8_t { String, Class, Array };

    Kind kind = Kind::String;
    std::string text;                              // String
    std::shared_ptr<const ClassMetadata> metadata; // Class
    ArrayShape shape = ArrayShape::Single;         // Array
    std::vector<int32_t> lengths;                  // Array: one per dimension
    std::vector<int32_t> lowerBounds;              // Array: one per dimension
    TypeInfo itemType;                             // Array
    // Class: the member values in member order; Array: the items in order. A run of nulls is
    // one entry, so that a long empty array costs nothing.
    std::vector<Value> values;

    // The value in slot `index` (a member or an item), or null when there is none.
    const Value* slot(size_t index) const;
    // Class: the value of the named member, or null when the class has no such member.
    const Value* member(std::string_view name) const;
    // Array: the number of items.
    int64_t itemCount() const;
};

// A stream's objects by key. In a graph read from a stream the keys are the stream's object
// ids; a graph built in code may use any distinct keys, since the writer hands out its own ids.
struct Graph {
    int32_t root = 0;
    std::unordered_map<int32_t, Object> objects;

    const Object* find(int32_t key) const;
    // Adds an object under the next free key and returns the key.
    int32_t add(Object object);

private:
    int32_t nextKey = 1;
};

} // namespace updraft::nrbf
