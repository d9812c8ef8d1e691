/*
 * Provides the operations on the object graph: names and sizes for the format's codes, a strict
 * UTF-8 check, constructors for common values, and lookups. Objects refer to each other by integer
 * key, which Graph::add hands out and Graph::find resolves. One Value can stand for a whole run of
 * nulls, so an entry's position in values may differ from its slot index; Object::slot does that
 * translation and Object::member relies on it. Lookups return pointers into the stored data, or
 * null when nothing matches.
 */
#include "NrbfModel.h"

#include <cstdint>

namespace updraft::nrbf {

std::string_view recordTypeName(RecordType type) {
    switch (type) {
    case RecordType::SerializedStreamHeader: return "SerializationHeaderRecord";
    case RecordType::ClassWithId: return "ClassWithId";
    case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
    case RecordType::ClassWithMembers: return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString: return "BinaryObjectString";
    case RecordType::BinaryArray: return "BinaryArray";
    case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RecordType::MemberReference: return "MemberReference";
    case RecordType::ObjectNull: return "ObjectNull";
    case RecordType::MessageEnd: return "MessageEnd";
    case RecordType::BinaryLibrary: return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject: return "ArraySingleObject";
    case RecordType::ArraySingleString: return "ArraySingleString";
    case RecordType::MethodCall: return "BinaryMethodCall";
    case RecordType::MethodReturn: return "BinaryMethodReturn";
    }
    // Reached when a number cast to the enum matches no enumerator, such as 18.
    return "unknown";
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
        uint8_t lead = byte(i);
        size_t length;
        uint32_t min;
        uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // min is the smallest code point that needs this many bytes, and code starts with the
            // lead byte's payload bits. For C3 A9 that is 3, and the next byte makes it (3 << 6) |
            // 0x29 = 0xE9.
            length = 2, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = lead & 0x07;
        } else {
            // A continuation byte in lead position, or a lead of 0xF8 and above.
            return false;
        }
        // Refuses a sequence cut off by the end of the text before its missing bytes are read.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, and is refused as overlong;
        // ED A0 80 decodes to the surrogate 0xD800.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

size_t fixedSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    default: return 0;
    }
}

Value Value::null(int32_t count) {
    Value v;
    v.nullCount = count;
    return v;
}

Value Value::int32(int32_t value) {
    Value v;
    v.kind = Kind::Primitive;
    v.primitive = PrimitiveType::Int32;
    // Going through uint32_t prevents sign extension: -1 is stored as 0xFFFFFFFF with the upper
    // half of bits zero, and asInt32 turns it back.
    v.bits = static_cast<uint32_t>(value);
    return v;
}

Value Value::objectRef(int32_t key) {
    Value v;
    v.kind = Kind::Object;
    v.object = key;
    return v;
}

const Value* Object::slot(size_t index) const {
    size_t start = 0;
    for (const Value& value : values) {
        // With a value, a run of three nulls and another value, the entries end at 1, 4 and 5, so
        // index 2 returns the run and index 4 the last value.
        size_t end = start + static_cast<size_t>(value.slots());
        if (index < end) return &value;
        start = end;
    }
    return nullptr;
}

const Value* Object::member(std::string_view name) const {
    if (!metadata) return nullptr;
    // The position of a name is a slot index, not an index into values, because a run of nulls can
    // cover several members.
    for (size_t i = 0; i < metadata->memberNames.size(); ++i)
        if (metadata->memberNames[i] == name) return slot(i);
    return nullptr;
}

int64_t Object::itemCount() const {
    // Without any dimension the count is 0 rather than the empty product 1; lengths 3 and 4 give
    // 12. A product too large for int64_t is reported as INT64_MAX.
    int64_t count = lengths.empty() ? 0 : 1;
    for (int32_t length : lengths)
        if (__builtin_mul_overflow(count, int64_t{length}, &count)) return INT64_MAX;
    return count;
}

const Object* Graph::find(int32_t key) const {
    auto it = objects.find(key);
    return it == objects.end() ? nullptr : &it->second;
}

// Objects can also be put into the map directly under keys of their own, so taken keys are
// skipped: with 1 and 2 in use, the first call returns 3 and the next search starts at 4.
int32_t Graph::add(Object object) {
    while (objects.count(nextKey)) ++nextKey;
    int32_t key = nextKey++;
    objects.emplace(key, std::move(object));
    return key;
}

} // namespace updraft::nrbf
