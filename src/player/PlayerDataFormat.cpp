/*
 * Turns a player record into a .NET binary stream and back by way of an object graph. encode lets
 * GraphBuilder add the strings, arrays, lists and root to a graph, where objects refer to each
 * other by the keys graph.add returns, and hands it to the writer. decode has the reader parse the
 * bytes into such a graph, then GraphReader follows the references from the root and checks each
 * shape before using it. Capacity and change counter of each list travel both ways, so a list that
 * is read and written again keeps them.
 */
#include "PlayerDataFormat.h"

#include "platform/io/NrbfReader.h"
#include "platform/io/NrbfWriter.h"

#include <memory>

namespace updraft {

using nrbf::BinaryType;
using nrbf::FormatError;
using nrbf::Graph;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;

namespace {

// Their order must match memberTypes and values in root(), which are paired with them by position.
// Reading takes only the count from here and looks members up by name.
constexpr const char* memberNames[] = {"currency", "dailyRewardDate", "skinOwned", "trailOwned", "colorOwned"};
// Ends at the comma after System.String, so any assembly name after it is accepted when reading.
constexpr std::string_view listClassPrefix = "System.Collections.Generic.List`1[[System.String,";

// Builds the object graph the standard serializer sees for a record: the root, its date string,
// three lists of one shared class description, each list's item array and the names in it.
class GraphBuilder {
public:
    Graph graph;

    GraphBuilder() {
        auto list = std::make_shared<nrbf::ClassMetadata>();
        list->name = PlayerDataFormat::listClassName;
        list->memberNames = {"_items", "_size", "_version"};
        list->memberTypes = {TypeInfo::of(BinaryType::StringArray), TypeInfo::of(PrimitiveType::Int32),
                             TypeInfo::of(PrimitiveType::Int32)};
        listClass = std::move(list);
    }

    // Adds everything the record refers to first, because the root can only hold keys that exist
    // already. The caller has to put the returned key into graph.root.
    int32_t root(const PlayerData& data) {
        auto metadata = std::make_shared<nrbf::ClassMetadata>();
        metadata->name = "PlayerData";
        metadata->library = std::string(PlayerDataFormat::libraryName);
        metadata->memberNames.assign(std::begin(memberNames), std::end(memberNames));
        TypeInfo list = TypeInfo::systemClass(std::string(PlayerDataFormat::listClassName));
        metadata->memberTypes = {TypeInfo::of(PrimitiveType::Int32), TypeInfo::of(BinaryType::String), list, list,
                                 list};

        Object record;
        record.kind = Object::Kind::Class;
        record.metadata = std::move(metadata);
        // Braced initializers run left to right, so the date is added before the skins, the skins
        // before the trails and the trails before the colours; plain function arguments would
        // leave that order open.
        record.values = {Value::int32(data.currency),
                         data.dailyRewardDate ? Value::objectRef(string(*data.dailyRewardDate)) : Value::null(),
                         Value::objectRef(names(data.skinOwned)), Value::objectRef(names(data.trailOwned)),
                         Value::objectRef(names(data.colorOwned))};
        return graph.add(std::move(record));
    }

private:
    std::shared_ptr<const nrbf::ClassMetadata> listClass;
    int32_t emptyArray = 0; // every list of capacity 0 shares one empty array, as new lists do

    int32_t string(const std::string& text) {
        Object object;
        object.kind = Object::Kind::String;
        object.text = text;
        return graph.add(std::move(object));
    }

    int32_t array(const NameList& list) {
        // 0 in emptyArray means that no such array has been added yet. A list with room but no
        // names, say capacity 4, still gets an array of its own.
        if (list.capacity() == 0 && emptyArray) return emptyArray;
        Object items;
        items.kind = Object::Kind::Array;
        items.lengths = {list.capacity()};
        items.lowerBounds = {0};
        items.itemType = TypeInfo::of(BinaryType::String);
        for (const std::string& name : list.items()) items.values.push_back(Value::objectRef(string(name)));
        // The unused tail goes in as one null value covering all free slots: one name in a
        // capacity of 4 gives the name and a null run of 3. A full list gets none.
        if (int32_t free = list.capacity() - static_cast<int32_t>(list.size()); free > 0)
            items.values.push_back(Value::null(free));
        int32_t key = graph.add(std::move(items));
        if (list.capacity() == 0) emptyArray = key;
        return key;
    }

    int32_t names(const NameList& list) {
        Object object;
        object.kind = Object::Kind::Class;
        object.metadata = listClass;
        object.values = {Value::objectRef(array(list)), Value::int32(static_cast<int32_t>(list.size())),
                         Value::int32(list.version())};
        return graph.add(std::move(object));
    }
};

// Finds the record in a graph read from any conforming stream, checking each member's shape.
class GraphReader {
public:
    // Keeps a reference, so the graph must outlive the reader.
    explicit GraphReader(const Graph& source) : graph(source) {}

    PlayerData record() {
        // A wrong kind of root gets its own exception type, apart from the FormatError for a
        // PlayerData with bad contents; DataManager::Deserialize words its message by that
        // difference.
        const Object* root = graph.find(graph.root);
        if (!root || root->kind != Object::Kind::Class)
            throw WrongRootTypeError("the root of the stream is not a class, so not a PlayerData");
        if (root->metadata->name != "PlayerData")
            throw WrongRootTypeError("the root of the stream is a \"" + root->metadata->name + "\", not a PlayerData");
        // Five declared members, with five different names looked up below, leave no place for an
        // unknown or missing one, while their order is free.
        const auto& declared = root->metadata->memberNames;
        if (declared.size() != std::size(memberNames))
            throw FormatError("PlayerData has " + std::to_string(declared.size()) + " members, not 5");
        PlayerData data;
        data.currency = int32(*root, "currency", "PlayerData");
        data.dailyRewardDate = optionalString(member(*root, "dailyRewardDate", "PlayerData"), "dailyRewardDate");
        data.skinOwned = names(*root, "skinOwned");
        data.trailOwned = names(*root, "trailOwned");
        data.colorOwned = names(*root, "colorOwned");
        return data;
    }

private:
    const Graph& graph;

    static const Value& member(const Object& owner, const std::string& name, const std::string& where) {
        const Value* value = owner.member(name);
        if (!value) throw FormatError(where + " has no member \"" + name + "\"");
        return *value;
    }

    // Null when the metadata carries no types or no such member; names() then skips its check of
    // the declaration.
    static const TypeInfo* declaredType(const Object& owner, const std::string& name) {
        const auto& metadata = *owner.metadata;
        if (!metadata.memberTypes) return nullptr;
        for (size_t i = 0; i < metadata.memberNames.size(); ++i)
            if (metadata.memberNames[i] == name) return &(*metadata.memberTypes)[i];
        return nullptr;
    }

    static int32_t int32(const Object& owner, const std::string& name, const std::string& where) {
        const Value& value = member(owner, name, where);
        if (value.kind != Value::Kind::Primitive || value.primitive != PrimitiveType::Int32)
            throw FormatError(where + "." + name + " is not a 32-bit integer");
        return value.asInt32();
    }

    // Null for anything that is not a reference, including a null value, so callers check the
    // result before using it.
    const Object* target(const Value& value) const {
        return value.kind == Value::Kind::Object ? graph.find(value.object) : nullptr;
    }

    std::optional<std::string> optionalString(const Value& value, const std::string& what) const {
        if (value.kind == Value::Kind::Null) return std::nullopt;
        const Object* text = target(value);
        if (!text || text->kind != Object::Kind::String) throw FormatError(what + " is not a string");
        return text->text;
    }

    NameList names(const Object& root, const std::string& name) const {
        const std::string where = "PlayerData." + name;
        // Runs before the null test, so a null list is still refused when its member is declared
        // as, for example, a string.
        if (const TypeInfo* type = declaredType(root, name); type && type->binary != BinaryType::SystemClass &&
                                                             type->binary != BinaryType::Class &&
                                                             type->binary != BinaryType::Object)
            throw FormatError(where + " is not declared as a class");
        const Value& listValue = member(root, name, "PlayerData");
        // A list member that is null is conforming; it reads as the empty list of a new record.
        if (listValue.kind == Value::Kind::Null) return NameList{};
        const Object* list = target(listValue);
        if (!list || list->kind != Object::Kind::Class) throw FormatError(where + " is not a list of strings");
        if (!list->metadata->name.starts_with(listClassPrefix))
            throw FormatError(where + " is a \"" + list->metadata->name + "\", not a list of strings");
        if (list->metadata->memberNames.size() != 3)
            throw FormatError(where + " has " + std::to_string(list->metadata->memberNames.size()) +
                              " members, not _items, _size and _version");
        int32_t size = int32(*list, "_size", where);
        int32_t version = int32(*list, "_version", where);
        const Object* items = target(member(*list, "_items", where));
        if (!items || items->kind != Object::Kind::Array || items->lengths.size() != 1 ||
            items->lowerBounds.at(0) != 0 ||
            (items->itemType.binary != BinaryType::String && items->itemType.binary != BinaryType::Object))
            throw FormatError(where + "._items is not a zero-based array of strings");
        int32_t capacity = items->lengths[0];
        // Names must fit the array: _size 5 with 4 slots is refused, _size 4 fills it exactly.
        if (size < 0 || size > capacity)
            throw FormatError(where + " has _size " + std::to_string(size) + " but room for " +
                              std::to_string(capacity));
        std::vector<std::string> names;
        // Counts array slots, not values, because one null value can cover a run. With capacity 4
        // and _size 1 the name sits at 0 and a null run of 3 starts at 1, which is allowed; with
        // _size 2 the same null at 1 would lie inside the names and is refused.
        int64_t slot = 0;
        for (const Value& value : items->values) {
            if (value.kind == Value::Kind::Null) {
                if (slot < size) throw FormatError(where + " holds a null name at " + std::to_string(slot));
            } else {
                if (slot >= size)
                    throw FormatError(where + " holds a name at " + std::to_string(slot) + ", past its size");
                std::optional<std::string> text = optionalString(value, where + " item " + std::to_string(slot));
                // Holds a value here: optionalString returns nothing only for a null, which the
                // branch above takes.
                names.push_back(std::move(*text));
            }
            slot += value.slots();
        }
        return NameList::restored(std::move(names), capacity, version);
    }
};

} // namespace

std::string PlayerDataFormat::encode(const PlayerData& data) {
    GraphBuilder builder;
    builder.graph.root = builder.root(data);
    return nrbf::NrbfWriter::write(builder.graph);
}

PlayerData PlayerDataFormat::decode(std::string_view bytes) {
    Graph graph = nrbf::NrbfReader::read(bytes);
    return GraphReader(graph).record();
}

} // namespace updraft
