/*
 * Decodes a .NET binary-format stream held in memory into a Graph of objects keyed by id, or
 * throws FormatError. Parser makes one forward pass: after the header, run dispatches top-level
 * records until MessageEnd, and class members and array items are read recursively through
 * readValueRecord. Objects, libraries and class descriptions are registered as they are met, and
 * later records look them up by id. References between objects are checked at the end by resolve,
 * because they may point forward. Reading goes through a shared position, pos, which moves only
 * after a bounds check.
 */
#include "NrbfReader.h"

#include <climits>
#include <cstring>
#include <unordered_map>

namespace updraft::nrbf {
namespace {

// The message in readArray spells this limit out as "1 to 32", so the two have to change together.
constexpr int32_t maxRank = 32;

// Codes 0, 4 and those above 16 are refused. readPrimitive handles whatever has no fixed size and
// is not Decimal as a Char, so a code admitted here without its own handling there would be read
// as a character.
bool isValidPrimitive(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

std::string quoted(std::string_view text) {
    constexpr size_t shown = 60;
    size_t cut = text.size();
    // text[cut] is the first byte left out. If it is a continuation byte, the cut falls inside a
    // character and moves back to that character's lead byte. With a three-byte character starting
    // at byte 59, cut goes from 60 to 59 and the whole character is dropped.
    if (cut > shown) {
        cut = shown;
        while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut; // whole characters only
    }
    std::string result;
    // The five extra bytes are the two quotes and the three dots.
    result.reserve(cut + 5);
    result.append(1, '"').append(text.substr(0, cut)).append(1, '"');
    if (cut < text.size()) result.append("...");
    return result;
}

// Relies on the class record types having consecutive values in RecordType, with ClassWithId the
// lowest and ClassWithMembersAndTypes the highest.
bool isClassRecord(uint8_t type) {
    return type >= static_cast<uint8_t>(RecordType::ClassWithId) &&
           type <= static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes);
}

// BinaryArray is tested by itself because its value lies outside the consecutive range of the
// three ArraySingle types.
bool isArrayRecord(uint8_t type) {
    return type == static_cast<uint8_t>(RecordType::BinaryArray) ||
           (type >= static_cast<uint8_t>(RecordType::ArraySinglePrimitive) &&
            type <= static_cast<uint8_t>(RecordType::ArraySingleString));
}

// Holds the state of one read. run moves the graph out at its end, so a Parser serves for a single
// stream.
class Parser {
public:
    Parser(std::string_view input, std::vector<RecordInfo>* listing) : in(input), records(listing) {}

    Graph run() {
        readHeader();
        for (;;) {
            readLibraries();
            // Taken after the library records, so that offsets in errors and in the listing point
            // at the record itself and not at a library before it.
            size_t at = pos;
            // Checked before byte is called so that a missing MessageEnd gets its own message
            // instead of the general one about running past the end.
            if (pos == in.size()) fail(at, "the stream ends before its MessageEnd record");
            uint8_t type = byte("a record");
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) {
                note(at, RecordType::MessageEnd, 0, [] { return std::string(); });
                break;
            }
            if (isClassRecord(type))
                readClass(type, at, 0);
            else if (isArrayRecord(type))
                readArray(type, at);
            else if (type == static_cast<uint8_t>(RecordType::BinaryObjectString))
                readString(at);
            else
                refuseRecord(type, at, "at the top level of a stream");
        }
        // Must come before resolve, so that trailing bytes are reported with their position even
        // when a reference is broken too.
        if (pos != in.size()) fail(pos, std::to_string(in.size() - pos) + " bytes follow the MessageEnd record");
        resolve();
        // graph is a member, so without the explicit move the return would copy it.
        return std::move(graph);
    }

private:
    std::string_view in;
    // Never exceeds in.size(): each advance follows a check that the bytes are there. need depends
    // on this for its subtraction.
    size_t pos = 0;
    // Null when the caller wants no listing.
    std::vector<RecordInfo>* records;
    Graph graph;
    std::unordered_map<int32_t, std::string> libraries;
    // Holds an entry for every class instance read, not just the one that carried the description,
    // so a ClassWithId record may name any earlier instance. The shared pointers also keep alive
    // the descriptions whose addresses are keys in primitivesBefore.
    std::unordered_map<int32_t, std::shared_ptr<const ClassMetadata>> metadataByObject;
    // For each class description with member types: how many of its first n members are primitive,
    // so that a run of nulls can be checked against the members it covers in one step.
    std::unordered_map<const ClassMetadata*, std::vector<int32_t>> primitivesBefore;

    [[noreturn]] static void fail(size_t at, const std::string& what) {
        throw FormatError("byte " + std::to_string(at) + ": " + what);
    }

    void need(size_t count, std::string_view what) const {
        // Compares with the bytes left instead of computing pos + count, which could wrap around
        // for a huge count. The subtraction itself cannot wrap because pos is at most in.size().
        if (in.size() - pos < count) fail(pos, std::string(what) + " runs past the end of the data");
    }

    uint8_t byte(std::string_view what) {
        need(1, what);
        return static_cast<uint8_t>(in[pos++]);
    }

    uint64_t littleEndian(size_t count, std::string_view what) {
        need(count, what);
        uint64_t value = 0;
        // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the
        // higher bits. The bytes 01 02 give 0x0201, or 513. The count must be at most 8 to fit the
        // result.
        for (size_t i = 0; i < count; ++i) value |= uint64_t{static_cast<uint8_t>(in[pos + i])} << (8 * i);
        pos += count;
        return value;
    }

    // Negative values come out of the two's complement pattern: FF FF FF FF becomes -1. Callers
    // that need a count or a positive id check the sign themselves.
    int32_t int32(std::string_view what) { return static_cast<int32_t>(static_cast<uint32_t>(littleEndian(4, what))); }

    // LengthPrefixedString: the UTF-8 byte count in 7-bit groups, low group first, then the bytes.
    std::string text(std::string_view what) {
        size_t at = pos;
        uint32_t length = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos == in.size()) fail(pos, "the length of " + std::string(what) + " runs past the end of the data");
            auto b = static_cast<uint8_t>(in[pos++]);
            // Four groups give 28 bits, so the fifth byte may add only three more. The mask also
            // covers its continuation bit, so a length can never ask for a sixth byte.
            if (i == 4 && (b & 0xF8) != 0) fail(at, "the length of " + std::string(what) + " does not fit 31 bits");
            // For example, AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
            length |= uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Has to precede the copy below, so that a false length fails here and allocates nothing.
        need(length, what);
        std::string_view value = in.substr(pos, length);
        if (!isValidUtf8(value)) fail(pos, std::string(what) + " is not valid UTF-8");
        pos += length;
        return std::string(value);
    }

    // Lists a record; `detail` makes its text, only when a listing was asked for.
    template <class Detail>
    void note(size_t at, RecordType type, int32_t id, Detail detail) {
        // The detail callable runs during this call, so callers may capture locals by reference,
        // but they must call note before moving from anything it reads.
        if (records) records->push_back({at, type, id, detail()});
    }

    // The where text completes the sentence of the last message. Because this never returns,
    // readValueRecord can end with a call to it and no return statement.
    [[noreturn]] void refuseRecord(uint8_t type, size_t at, const std::string& where) const {
        auto name = recordTypeName(static_cast<RecordType>(type));
        if (name == "unknown") fail(at, "unknown record type " + std::to_string(type));
        if (type == static_cast<uint8_t>(RecordType::MethodCall) ||
            type == static_cast<uint8_t>(RecordType::MethodReturn))
            fail(at, std::string(name) + ": a remoting call is not an object graph");
        fail(at, "a " + std::string(name) + " record cannot stand " + where);
    }

    // readClass and readArray go on using the returned reference while nested records add more
    // objects, so graph.objects must be a container whose references survive insertion. Only id 0
    // is refused; a negative id is accepted here, though a MemberReference cannot name one.
    Object& define(size_t at, int32_t id, Object object) {
        if (id == 0) fail(at, "object id 0 is not allowed");
        auto [it, added] = graph.objects.try_emplace(id, std::move(object));
        if (!added) fail(at, "object id " + std::to_string(id) + " is defined twice");
        return it->second;
    }

    void readHeader() {
        if (in.size() > NrbfReader::maxInputBytes)
            throw FormatError("the data is larger than the " + std::to_string(NrbfReader::maxInputBytes) +
                              " bytes a stream may have here");
        if (in.empty()) throw FormatError("the data is empty");
        uint8_t type = byte("the header");
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            fail(0, "the data does not start with a SerializationHeaderRecord (it starts with record type " +
                        std::to_string(type) + ")");
        int32_t root = int32("the header");
        int32_t headerId = int32("the header");
        int32_t major = int32("the header");
        int32_t minor = int32("the header");
        // Listed before the version check, so a stream refused for its version still shows its
        // header in the listing.
        note(0, RecordType::SerializedStreamHeader, 0, [&] {
            return "root " + std::to_string(root) + ", header " + std::to_string(headerId) + ", version " +
                   std::to_string(major) + "." + std::to_string(minor);
        });
        if (major != 1 || minor != 0)
            fail(0, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
        // The root object is defined further on in the stream, so whether it exists can only be
        // checked in resolve.
        graph.root = root;
    }

    void readLibraries() {
        // Peeks at the type byte and consumes it only for a library record, leaving any other
        // record for the caller. Reaching the end of the data is no error here; the caller reports
        // it.
        while (pos < in.size() && static_cast<uint8_t>(in[pos]) == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            size_t at = pos++;
            int32_t id = int32("a BinaryLibrary record");
            std::string name = text("a library name");
            if (id <= 0) fail(at, "library id " + std::to_string(id) + " is not positive");
            // emplace stores a copy of the name, so the listing below can still use it.
            if (!libraries.emplace(id, name).second) fail(at, "library id " + std::to_string(id) + " is defined twice");
            note(at, RecordType::BinaryLibrary, id, [&] { return quoted(name); });
        }
    }

    const std::string& library(size_t at, int32_t id) const {
        auto it = libraries.find(id);
        if (it == libraries.end())
            fail(at, "library " + std::to_string(id) + " is used before a BinaryLibrary record defines it");
        return it->second;
    }

    PrimitiveType primitiveType(std::string_view what) {
        // Saved before the read so that an error points at the offending code and not at the byte
        // after it.
        size_t at = pos;
        uint8_t code = byte(what);
        if (!isValidPrimitive(code))
            fail(at, "primitive type " + std::to_string(code) + " is not allowed in " + std::string(what));
        return static_cast<PrimitiveType>(code);
    }

    // The additional information that follows a BinaryTypeEnumeration value.
    void readTypeDetail(TypeInfo& type) {
        size_t at = pos;
        switch (type.binary) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: type.primitive = primitiveType("a member type"); break;
        case BinaryType::SystemClass: type.className = text("a member's class name"); break;
        case BinaryType::Class:
            type.className = text("a member's class name");
            type.library = library(at, int32("a member's library id"));
            break;
        // The remaining binary types have no further bytes in the stream, so nothing is consumed
        // for them.
        default: break;
        }
    }

    BinaryType binaryType(std::string_view what) {
        size_t at = pos;
        uint8_t code = byte(what);
        // PrimitiveArray has the highest accepted code, so a new BinaryType above it would need
        // this bound raised.
        if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
            fail(at, "unknown binary type " + std::to_string(code) + " in " + std::string(what));
        return static_cast<BinaryType>(code);
    }

    std::vector<TypeInfo> readMemberTypes(size_t count) {
        std::vector<TypeInfo> types;
        // The stream holds the type codes of all members first and their details afterwards, hence
        // two loops. For a primitive member followed by a class member it reads code, code,
        // primitive type, then class name and library id.
        for (size_t i = 0; i < count; ++i) types.push_back(TypeInfo::of(binaryType("the member types")));
        for (TypeInfo& type : types) readTypeDetail(type);
        return types;
    }

    int32_t readClass(uint8_t type, size_t at, int depth) {
        // Bounds the recursion through readMembers and readValueRecord, and with it the stack. A
        // top-level class has depth 0, so depth 32 is still accepted and 33 is refused.
        if (depth > NrbfReader::maxNesting)
            fail(at, "class records nest more than " + std::to_string(NrbfReader::maxNesting) + " deep");
        auto recordType = static_cast<RecordType>(type);
        int32_t id = int32("a class record");
        std::shared_ptr<const ClassMetadata> metadata;
        if (recordType == RecordType::ClassWithId) {
            int32_t metadataId = int32("a ClassWithId record");
            auto it = metadataByObject.find(metadataId);
            if (it == metadataByObject.end())
                fail(at, "ClassWithId refers to the class of object " + std::to_string(metadataId) +
                             ", which has not been read");
            metadata = it->second;
            note(at, recordType, id,
                 [&] { return "class of " + std::to_string(metadataId) + " " + quoted(metadata->name); });
        } else {
            auto described = std::make_shared<ClassMetadata>();
            described->name = text("a class name");
            int32_t count = int32("a member count");
            if (count < 0) fail(at, "member count " + std::to_string(count) + " is negative");
            // No space is reserved from count, because the data may claim any number. Each name
            // takes at least its length byte, so an inflated count runs out of input instead of
            // memory.
            for (int32_t i = 0; i < count; ++i) described->memberNames.push_back(text("a member name"));
            if (recordType == RecordType::SystemClassWithMembersAndTypes ||
                recordType == RecordType::ClassWithMembersAndTypes)
                described->memberTypes = readMemberTypes(described->memberNames.size());
            int32_t libraryId = 0;
            // The library id stands after the member types, so it can be read only once they have
            // been consumed.
            if (recordType == RecordType::ClassWithMembers || recordType == RecordType::ClassWithMembersAndTypes) {
                libraryId = int32("a class record's library id");
                described->library = library(at, libraryId);
            }
            if (described->memberTypes) {
                // Builds running totals with one more entry than there are members: primitive,
                // object, primitive gives 0, 1, 1, 2. The key is the address of the description,
                // which stays the same when its pointer is moved into metadata below.
                auto& before = primitivesBefore[described.get()];
                before.push_back(0);
                for (const TypeInfo& member : *described->memberTypes)
                    before.push_back(before.back() + (member.binary == BinaryType::Primitive ? 1 : 0));
            }
            metadata = std::move(described);
            note(at, recordType, id, [&] {
                std::string detail = quoted(metadata->name) + ", " + std::to_string(count) + " members";
                if (libraryId != 0) detail += ", library " + std::to_string(libraryId);
                return detail;
            });
        }
        // The instance shares its description with every other instance read through ClassWithId,
        // so the description must not change after this point.
        Object object;
        object.kind = Object::Kind::Class;
        object.metadata = metadata;
        Object& defined = define(at, id, std::move(object));
        // Registered before the members are read, because a member may hold another instance of
        // the same class, written as a ClassWithId that names this object.
        metadataByObject.emplace(id, metadata);
        readMembers(defined, *metadata, depth);
        return id;
    }

    void readMembers(Object& object, const ClassMetadata& metadata, int depth) {
        size_t count = metadata.memberNames.size();
        size_t filled = 0;
        // Counts member slots, not values, since one null run can fill several. With five members,
        // a run of three starting at member 1 moves filled from 1 to 4 and is stored as a single
        // value, so values can be shorter than memberNames.
        while (filled < count) {
            size_t at = pos;
            const TypeInfo* type = metadata.memberTypes ? &(*metadata.memberTypes)[filled] : nullptr;
            // A member declared primitive is stored as bare bytes with no record type in front.
            // Any other member, and every member of a class without member types, starts with a
            // record type byte.
            Value value = type && type->binary == BinaryType::Primitive ? readPrimitive(type->primitive)
                                                                        : readValueRecord(depth, false);
            auto slots = static_cast<size_t>(value.slots());
            if (slots > count - filled)
                fail(at, "a run of " + std::to_string(slots) + " nulls runs past the last member of " +
                             quoted(metadata.name));
            // The first slot is already known not to be primitive, or no record would have been
            // read, so only longer runs need the check. Equal totals at both ends mean no
            // primitive lies between. The index stays in range because the run was checked against
            // the member count above.
            if (slots > 1 && metadata.memberTypes) {
                const auto& before = primitivesBefore.at(&metadata);
                if (before[filled + slots] != before[filled])
                    fail(at, "a run of nulls covers a primitive member of " + quoted(metadata.name));
            }
            object.values.push_back(std::move(value));
            filled += slots;
        }
    }

    Value readPrimitive(PrimitiveType type) {
        Value value;
        value.kind = Value::Kind::Primitive;
        value.primitive = type;
        if (size_t size = fixedSize(type)) {
            value.bits = littleEndian(size, "a primitive value");
        } else if (type == PrimitiveType::Decimal) {
            value.text = text("a decimal value");
        } else { // Char: one character in UTF-8
            size_t at = pos;
            uint8_t lead = byte("a char value");
            // The lead byte gives the length of the character. A stray continuation byte or an
            // invalid lead falls through to 4 and is then refused by the UTF-8 check.
            size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
            need(length - 1, "a char value");
            if (!isValidUtf8(in.substr(at, length))) fail(at, "a char value is not valid UTF-8");
            // Goes back to the lead byte so that bits holds the character's raw UTF-8 bytes,
            // lowest first, and not its code point. The character é, bytes C3 A9, is kept as
            // 0xA9C3.
            pos = at;
            value.bits = littleEndian(length, "a char value");
        }
        return value;
    }

    // A class member or array item written as a record of its own.
    Value readValueRecord(int depth, bool stringItem) {
        // Library records may stand in front of a nested class record, so they are consumed before
        // the value's own type byte is read.
        readLibraries();
        size_t at = pos;
        uint8_t type = byte(stringItem ? "an array item" : "a member value");
        const char* where = stringItem ? "among the items of a string array" : "as a member value";
        switch (static_cast<RecordType>(type)) {
        case RecordType::MemberPrimitiveTyped: {
            // Leaving the switch leads to refuseRecord: an item of a string array may be only a
            // string, a reference or nulls.
            if (stringItem) break;
            Value value = readPrimitive(primitiveType("a MemberPrimitiveTyped record"));
            note(at, RecordType::MemberPrimitiveTyped, 0,
                 [&] { return "primitive type " + std::to_string(static_cast<int>(value.primitive)); });
            return value;
        }
        case RecordType::MemberReference: {
            int32_t id = int32("a MemberReference record");
            // The target is not looked up yet, because it may be defined later in the stream.
            if (id <= 0) fail(at, "a MemberReference to id " + std::to_string(id));
            note(at, RecordType::MemberReference, 0, [&] { return "to " + std::to_string(id); });
            return Value::objectRef(id);
        }
        case RecordType::BinaryObjectString: return Value::objectRef(readString(at));
        case RecordType::ObjectNull:
            note(at, RecordType::ObjectNull, 0, [] { return std::string(); });
            return Value::null(1);
        case RecordType::ObjectNullMultiple256: {
            uint8_t count = byte("an ObjectNullMultiple256 record");
            if (count == 0) fail(at, "a run of zero nulls");
            note(at, RecordType::ObjectNullMultiple256, 0, [&] { return std::to_string(count) + " nulls"; });
            return Value::null(count);
        }
        case RecordType::ObjectNullMultiple: {
            int32_t count = int32("an ObjectNullMultiple record");
            if (count <= 0) fail(at, "a run of " + std::to_string(count) + " nulls");
            note(at, RecordType::ObjectNullMultiple, 0, [&] { return std::to_string(count) + " nulls"; });
            return Value::null(count);
        }
        default:
            // Array records are not accepted here, so a nested array has to be written at the top
            // level and reached through a MemberReference.
            if (isClassRecord(type) && !stringItem) return Value::objectRef(readClass(type, at, depth + 1));
            break;
        }
        refuseRecord(type, at, where);
    }

    int32_t readString(size_t at) {
        int32_t id = int32("a BinaryObjectString record");
        Object object;
        object.kind = Object::Kind::String;
        object.text = text("a string");
        // Has to come before define, which takes the text over by move.
        note(at, RecordType::BinaryObjectString, id, [&] { return quoted(object.text); });
        define(at, id, std::move(object));
        return id;
    }

    int32_t length(size_t at, std::string_view what) {
        int32_t value = int32(what);
        if (value < 0) fail(at, "array length " + std::to_string(value) + " is negative");
        return value;
    }

    void readArray(uint8_t type, size_t at) {
        auto recordType = static_cast<RecordType>(type);
        Object array;
        array.kind = Object::Kind::Array;
        int32_t id = int32("an array record");
        if (recordType == RecordType::BinaryArray) {
            size_t shapeAt = pos;
            uint8_t shape = byte("a BinaryArray record");
            if (shape > static_cast<uint8_t>(ArrayShape::RectangularOffset))
                fail(shapeAt, "unknown array shape " + std::to_string(shape));
            array.shape = static_cast<ArrayShape>(shape);
            int32_t rank = int32("a BinaryArray record");
            if (rank < 1 || rank > maxRank) fail(at, "array rank " + std::to_string(rank) + " is not 1 to 32");
            for (int32_t i = 0; i < rank; ++i) array.lengths.push_back(length(at, "the array lengths"));
            // Only the offset shapes store lower bounds. For the others, zeros are filled in and
            // nothing is read, so lowerBounds has one entry per dimension in either case.
            bool offset = array.shape == ArrayShape::SingleOffset || array.shape == ArrayShape::JaggedOffset ||
                          array.shape == ArrayShape::RectangularOffset;
            for (int32_t i = 0; i < rank; ++i) array.lowerBounds.push_back(offset ? int32("the lower bounds") : 0);
            array.itemType = TypeInfo::of(binaryType("a BinaryArray record"));
            readTypeDetail(array.itemType);
        } else {
            array.lengths.push_back(length(at, "an array record"));
            array.lowerBounds.push_back(0);
            if (recordType == RecordType::ArraySinglePrimitive)
                array.itemType = TypeInfo::of(primitiveType("an ArraySinglePrimitive record"));
            else
                array.itemType =
                    TypeInfo::of(recordType == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object);
        }
        int64_t items = array.itemCount();
        // Capping the total also bounds the merged null runs in readItems, since their sum cannot
        // exceed the item count.
        if (items > INT32_MAX) fail(at, "an array of " + std::to_string(items) + " items is too large");
        note(at, recordType, id, [&] { return std::to_string(items) + " items"; });
        Object& defined = define(at, id, std::move(array));
        readItems(defined, items, recordType == RecordType::ArraySingleString);
    }

    void readItems(Object& array, int64_t items, bool stringItems) {
        bool primitive = array.itemType.binary == BinaryType::Primitive;
        int64_t filled = 0;
        while (filled < items) {
            size_t at = pos;
            // Depth starts again at 0 because arrays are read only at the top level, so no class
            // records are open around them.
            Value value = primitive ? readPrimitive(array.itemType.primitive) : readValueRecord(0, stringItems);
            if (value.slots() > items - filled)
                fail(at, "a run of " + std::to_string(value.slots()) + " nulls runs past the end of an array (" +
                             std::to_string(items - filled) + " items left)");
            // Counted before the value may be moved away below. A run of 255 nulls followed by a
            // single ObjectNull ends up as one value with nullCount 256.
            filled += value.slots();
            // Consecutive nulls become one run, so that null records cost no memory.
            if (value.kind == Value::Kind::Null && !array.values.empty() &&
                array.values.back().kind == Value::Kind::Null)
                array.values.back().nullCount += value.nullCount;
            else
                array.values.push_back(std::move(value));
        }
    }

    // Runs once everything has been read, so forward references and cycles are fine as long as
    // each target exists. The messages give object ids instead of byte positions, because values
    // do not record where they were read.
    void resolve() const {
        if (!graph.find(graph.root))
            throw FormatError("the root object " + std::to_string(graph.root) + " is not in the stream");
        for (const auto& [id, object] : graph.objects)
            for (const Value& value : object.values)
                if (value.kind == Value::Kind::Object && !graph.find(value.object))
                    throw FormatError("object " + std::to_string(id) + " refers to object " +
                                      std::to_string(value.object) + ", which is not in the stream");
    }
};

} // namespace

Graph NrbfReader::read(std::string_view bytes, std::vector<RecordInfo>* records) {
    // The Parser only views bytes, so they must stay valid during the call; the graph holds its
    // own copies of the text.
    return Parser(bytes, records).run();
}

} // namespace updraft::nrbf
