/*
 * Serializes an object graph into a .NET binary-format stream, starting from its root class.
 * Objects get new stream ids in the order they are met, so the keys of the graph do not appear in
 * the output. Strings are written in place at first use, while classes and arrays are queued in
 * pending and written as top-level records, breadth first. It takes less than the reader does:
 * classes need member types, primitives a fixed size, and arrays must be zero-based,
 * one-dimensional and made of strings. Anything else throws FormatError.
 */
#include "NrbfWriter.h"

#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

namespace updraft::nrbf {
namespace {

class Emitter {
public:
    explicit Emitter(const Graph& source) : graph(source) {}

    std::string run() {
        const Object& root = object(graph.root);
        if (root.kind != Object::Kind::Class) throw FormatError("the root of a stream must be a class");
        // The first call to meet, so the root gets stream id 1. The header needs that id before
        // any object has been written.
        int32_t rootId = meet(graph.root);
        pending.push_back(graph.root);
        record(RecordType::SerializedStreamHeader);
        int32(rootId);
        int32(-1); // the header id of a stream with no remoting headers
        int32(1);
        int32(0);
        // Each key is queued only when first met, so cycles in the graph end. Strings are never
        // queued, which is why anything that is not a class must be an array here.
        while (!pending.empty()) {
            int32_t key = pending.front();
            pending.pop_front();
            const Object& next = object(key);
            if (next.kind == Object::Kind::Class)
                writeClass(next, idOf.at(key));
            else
                writeArray(next, idOf.at(key));
        }
        record(RecordType::MessageEnd);
        return std::move(out);
    }

private:
    // Held by reference, so the graph must outlive the Emitter.
    const Graph& graph;
    std::string out;
    // Objects and libraries draw from this one counter, so no library shares a number with an
    // object.
    int32_t nextId = 1;
    std::unordered_map<int32_t, int32_t> idOf; // graph key -> stream id
    std::deque<int32_t> pending;               // classes and arrays met but not yet written
    std::map<std::string, int32_t> libraryIds;
    std::map<std::pair<std::string, std::string>, int32_t> describedBy; // class -> its first instance

    const Object& object(int32_t key) const {
        const Object* found = graph.find(key);
        if (!found) throw FormatError("object " + std::to_string(key) + " is not in the graph");
        return *found;
    }

    int32_t meet(int32_t key) {
        // The counter moves only when the key is new: meeting keys 7, 9, 7 yields ids 1, 2, 1.
        auto [it, added] = idOf.try_emplace(key, nextId);
        if (added) ++nextId;
        return it->second;
    }

    void record(RecordType type) { out.push_back(static_cast<char>(type)); }
    void byte(uint8_t value) { out.push_back(static_cast<char>(value)); }
    void littleEndian(uint64_t value, size_t count) {
        for (size_t i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void int32(int32_t value) { littleEndian(static_cast<uint32_t>(value), 4); }

    void text(std::string_view value) {
        if (!isValidUtf8(value)) throw FormatError("a string to write is not valid UTF-8");
        if (value.size() > INT32_MAX) throw FormatError("a string to write is too long");
        auto length = static_cast<uint32_t>(value.size());
        // Low seven bits go first, with the high bit set while more follow: 300 becomes AC 02. The
        // loop body runs at least once, so an empty string still writes its single zero length
        // byte.
        do {
            uint8_t group = length & 0x7F;
            length >>= 7;
            byte(length ? group | 0x80 : group);
        } while (length);
        out.append(value);
    }

    void writeClass(const Object& instance, int32_t id) {
        const ClassMetadata& metadata = *instance.metadata;
        // Classes read from records that carry no member types end up here without them, and they
        // cannot be written, because the record forms used below state the types.
        if (!metadata.memberTypes || metadata.memberTypes->size() != metadata.memberNames.size())
            throw FormatError("class \"" + metadata.name + "\" has no member types to write");
        std::pair<std::string, std::string> classKey{metadata.name, metadata.library.value_or("")};
        if (auto described = describedBy.find(classKey); described != describedBy.end()) {
            record(RecordType::ClassWithId);
            int32(id);
            // Names the first instance, whose record already carries the description, so names and
            // types are not repeated.
            int32(described->second);
        } else {
            describedBy.emplace(classKey, id);
            int32_t libraryId = 0;
            // May append a BinaryLibrary record to the output, so it has to run before the class
            // record below is begun.
            if (metadata.library) libraryId = library(*metadata.library);
            record(metadata.library ? RecordType::ClassWithMembersAndTypes
                                    : RecordType::SystemClassWithMembersAndTypes);
            int32(id);
            text(metadata.name);
            int32(static_cast<int32_t>(metadata.memberNames.size()));
            for (const std::string& name : metadata.memberNames) text(name);
            // The type codes of all members come first and their details after them, the order in
            // which readMemberTypes takes them back.
            for (const TypeInfo& type : *metadata.memberTypes) byte(static_cast<uint8_t>(type.binary));
            for (const TypeInfo& type : *metadata.memberTypes) typeDetail(type);
            if (metadata.library) int32(libraryId);
        }
        writeMembers(instance, metadata);
    }

    int32_t library(const std::string& name) {
        auto [it, added] = libraryIds.try_emplace(name, nextId);
        if (added) {
            ++nextId;
            record(RecordType::BinaryLibrary);
            int32(it->second);
            text(name);
        }
        return it->second;
    }

    void typeDetail(const TypeInfo& type) {
        switch (type.binary) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: byte(static_cast<uint8_t>(type.primitive)); break;
        case BinaryType::SystemClass: text(type.className); break;
        case BinaryType::Class:
            text(type.className);
            int32(library(type.library));
            break;
        default: break;
        }
    }

    void writeMembers(const Object& instance, const ClassMetadata& metadata) {
        size_t member = 0;
        for (const Value& value : instance.values) {
            // Null runs are written out one ObjectNull per member, so a run of three yields three
            // records. Going slot by slot also checks each against its own member type: a null
            // that falls on a primitive member reaches primitive and is refused there.
            for (int32_t n = 0; n < value.slots(); ++n, ++member) {
                if (member >= metadata.memberNames.size())
                    throw FormatError("class \"" + metadata.name + "\" has more values than members");
                const TypeInfo& type = (*metadata.memberTypes)[member];
                if (type.binary == BinaryType::Primitive)
                    primitive(value, type.primitive, metadata.memberNames[member]);
                else if (value.kind == Value::Kind::Null)
                    record(RecordType::ObjectNull);
                else
                    reference(value);
            }
        }
        if (member != metadata.memberNames.size())
            throw FormatError("class \"" + metadata.name + "\" has fewer values than members");
    }

    void primitive(const Value& value, PrimitiveType type, const std::string& member) {
        size_t size = fixedSize(type);
        // A size of 0 marks a type without a fixed width, such as Decimal, which this writer does
        // not support.
        if (value.kind != Value::Kind::Primitive || value.primitive != type || size == 0)
            throw FormatError("member \"" + member + "\" cannot be written as its primitive type");
        littleEndian(value.bits, size);
    }

    // A member or item that is an object: a string inline where it is first met, anything
    // else by reference, written later in the order it was met.
    void reference(const Value& value) {
        if (value.kind != Value::Kind::Object) throw FormatError("a primitive value where an object belongs");
        const Object& target = object(value.object);
        // Must be asked before meet, which adds the key and would make every object look known.
        bool known = idOf.count(value.object) != 0;
        int32_t id = meet(value.object);
        if (known) {
            record(RecordType::MemberReference);
            int32(id);
        } else if (target.kind == Object::Kind::String) {
            record(RecordType::BinaryObjectString);
            int32(id);
            text(target.text);
        } else {
            pending.push_back(value.object);
            record(RecordType::MemberReference);
            int32(id);
        }
    }

    void writeArray(const Object& array, int32_t id) {
        if (array.shape != ArrayShape::Single || array.lengths.size() != 1 ||
            (!array.lowerBounds.empty() && array.lowerBounds[0] != 0) || array.itemType.binary != BinaryType::String)
            throw FormatError("only zero-based one-dimensional string arrays can be written");
        int32_t length = array.lengths[0];
        record(RecordType::ArraySingleString);
        int32(id);
        int32(length);
        int64_t filled = 0;
        int64_t nulls = 0;
        // Nulls are collected until a string or the end comes. The items null, null, "a", null
        // give a run of 2, the string, and a single ObjectNull.
        for (const Value& value : array.values) {
            if (value.kind == Value::Kind::Null) {
                nulls += value.nullCount;
            } else {
                nullRun(nulls);
                nulls = 0;
                // Checked before reference is called, which would otherwise queue a class or an
                // array and write a reference to it.
                if (value.kind != Value::Kind::Object || object(value.object).kind != Object::Kind::String)
                    throw FormatError("a string array holds something that is not a string");
                reference(value);
            }
            filled += value.slots();
        }
        // Flushes the nulls at the end of the array; with none pending it writes nothing.
        nullRun(nulls);
        if (filled != length) throw FormatError("an array's items do not match its length");
    }

    void nullRun(int64_t count) {
        // Keeps the narrowing cast below from changing the count.
        if (count > INT32_MAX) throw FormatError("a run of nulls is too long");
        // Picks the shortest form: one byte for a single null, two bytes for 2 to 255, five bytes
        // from 256 on. A count of 0 matches no branch.
        if (count == 1) {
            record(RecordType::ObjectNull);
        } else if (count > 1 && count < 256) {
            record(RecordType::ObjectNullMultiple256);
            byte(static_cast<uint8_t>(count));
        } else if (count >= 256) {
            record(RecordType::ObjectNullMultiple);
            int32(static_cast<int32_t>(count));
        }
    }
};

} // namespace

// Each call uses a new Emitter, so ids and class descriptions start over for every stream.
std::string NrbfWriter::write(const Graph& graph) { return Emitter(graph).run(); }

} // namespace updraft::nrbf
