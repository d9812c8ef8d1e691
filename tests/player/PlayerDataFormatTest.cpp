/*
 * Checks the encoder and decoder of PlayerDataFormat against streams put together record by record
 * with NrbfStream, so the expected bytes do not come from the encoder under test. Two reference
 * streams, for the default record and for a new one, fix the exact output. Other streams built by
 * hand use different but permitted forms and must decode to the expected record, then survive
 * being encoded again. Edited or shortened copies of a valid stream must be refused, and the
 * edited ones with a message that names the cause.
 */
#include "player/PlayerDataFormat.h"

#include "platform/io/NrbfModel.h"
#include "support/NrbfStream.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::NrbfStream;

namespace {

const std::string library(PlayerDataFormat::libraryName);

// The default record as the standard serializer writes it. Ids: root 1, library 2, date 3,
// the lists 4-6, their arrays 7-9 (met while the lists are written), the names 10-12 (met
// while the arrays are written).
std::string defaultStream() {
    NrbfStream s;
    s.header(1);                                    // SerializationHeaderRecord, root 1
    s.library(2, library);                          // BinaryLibrary
    s.playerDataClass(1, 2);                        // ClassWithMembersAndTypes "PlayerData"
    s.i32(0);                                       //   currency
    s.string(3, "");                                //   dailyRewardDate: BinaryObjectString
    // These ids are used before their objects appear; a reader can resolve them only once the
    // records further down have been read.
    s.reference(4).reference(5).reference(6);       //   the three lists: MemberReference
    s.listClass(4).reference(7).i32(1).i32(1);      // SystemClassWithMembersAndTypes: _items, _size, _version
    // Repeats neither the class name nor the member names: it borrows the layout that object 4
    // described, so the list with id 4 has to come first.
    s.classWithId(5, 4).reference(8).i32(1).i32(1); // ClassWithId, described by object 4
    s.classWithId(6, 4).reference(9).i32(1).i32(1);
    // One name in an array of capacity 4 leaves three free slots, written as one run of three
    // nulls.
    s.stringArray(7, 4).string(10, "MainSkin").nulls256(3); // ArraySingleString of capacity 4
    s.stringArray(8, 4).string(11, "MainTrail").nulls256(3);
    s.stringArray(9, 4).string(12, "MainColor").nulls256(3);
    s.end(); // MessageEnd
    return s.bytes;
}

// A newly constructed record: no date (ObjectNull, which takes no id) and three empty lists that
// share one empty array, written once where it is first referred to.
std::string newRecordStream() {
    NrbfStream s;
    s.header(1).library(2, library).playerDataClass(1, 2);
    // With no date object the ids move down by one compared with the default record: the lists are
    // 3 to 5 and the shared array is 6.
    s.i32(0).null().reference(3).reference(4).reference(5);
    s.listClass(3).reference(6).i32(0).i32(0);
    s.classWithId(4, 3).reference(6).i32(0).i32(0);
    s.classWithId(5, 3).reference(6).i32(0).i32(0);
    s.stringArray(6, 0);
    s.end();
    return s.bytes;
}

TEST(PlayerDataFormat, writesTheDefaultRecordRecordForRecord) {
    EXPECT_EQ(PlayerDataFormat::encode(PlayerData::defaultRecord()), defaultStream());
    EXPECT_EQ(PlayerDataFormat::decode(defaultStream()), PlayerData::defaultRecord());
}

TEST(PlayerDataFormat, writesANewRecordWithANullDateAndOneSharedEmptyArray) {
    // Compares bytes, so an encoder that wrote an empty array for each list would fail here even
    // if its output read back correctly.
    EXPECT_EQ(PlayerDataFormat::encode(PlayerData{}), newRecordStream());
    PlayerData read = PlayerDataFormat::decode(newRecordStream());
    EXPECT_EQ(read, PlayerData{});
    EXPECT_FALSE(read.dailyRewardDate.has_value());
}

TEST(PlayerDataFormat, nullRunsFollowTheFreeSlots) {
    struct Case {
        int names;
        std::string tail; // the records after the last name
        const char* why;
    };
    // The tails follow from a capacity that starts at 4 and doubles when full. Five names need 8
    // slots and leave 3 free, 129 need 256 and leave 127, and 257 need 512 and leave 255, the
    // largest count that fits the one-byte form.
    const Case cases[] = {
        {4, "", "a full array has no null records"},
        {3, NrbfStream().null().bytes, "one free slot is an ObjectNull"},
        {5, NrbfStream().nulls256(3).bytes, "capacity doubles to 8 on the fifth add"},
        {129, NrbfStream().nulls256(127).bytes, "2 to 255 free slots are one ObjectNullMultiple256"},
        {257, NrbfStream().nulls256(255).bytes, "255 is still the short form"},
        {256, NrbfStream().bytes, "256 names fill an array of 256"},
        {1, NrbfStream().nulls256(3).bytes, "the first add gives capacity 4"},
    };
    for (const Case& c : cases) {
        PlayerData data;
        // Only the skins are filled. The other two lists stay empty and share one array, whose
        // record marks the end of the part under test.
        for (int i = 0; i < c.names; ++i) data.skinOwned.add(std::string("S").append(std::to_string(i)));
        std::string stream = PlayerDataFormat::encode(data);
        // Everything between the last name and the next array record (the trail list's empty array).
        std::string last = NrbfStream().text("S" + std::to_string(c.names - 1)).bytes;
        size_t after = stream.find(last) + last.size();
        std::string emptyArray = NrbfStream().stringArray(7, 0).bytes; // after the skins (6), shared by the others
        // Searches from the end of the last name, so the bytes between the two positions are
        // exactly the null records.
        size_t next = stream.find(emptyArray, after);
        // Has to stop the test: with npos the substr below would take the whole rest of the stream
        // as the tail.
        ASSERT_NE(next, std::string::npos) << c.why;
        EXPECT_EQ(stream.substr(after, next - after), c.tail) << c.why;
        EXPECT_EQ(PlayerDataFormat::decode(stream), data) << c.why;
    }
    PlayerData wide;
    // One name with capacity 300 and change counter 1. The capacity is given directly because
    // doubling from 4 never reaches 300.
    wide.skinOwned = NameList::restored({"A"}, 300, 1);
    // 300 - 1 = 299 free slots do not fit in one byte. The name has id 8 because the root,
    // library, three lists and two arrays take 1 to 7, and the absent date takes none.
    EXPECT_NE(PlayerDataFormat::encode(wide).find(NrbfStream().string(8, "A").nulls(299).bytes), std::string::npos)
        << "256 or more free slots are one ObjectNullMultiple";
}

TEST(PlayerDataFormat, roundTripsKeepValuesCapacitiesAndChangeCounters) {
    PlayerData data;
    // The smallest 32-bit value, written as a subtraction because 2147483648 is too large for an
    // int literal.
    data.currency = -2147483647 - 1;
    data.dailyRewardDate = "3/1/2025";
    for (int i = 0; i < 9; ++i) data.skinOwned.add("Skin" + std::to_string(i)); // past 4 and 8
    // The names use characters of two, three and four bytes in UTF-8, so a length counted in
    // characters would break the round trip. Capacity 16 and counter 41 could not come from three
    // adds.
    data.trailOwned = NameList::restored({"Fusée", "彗星", "🚀"}, 16, 41);
    // An empty name is an item of its own and must not be read back as a free slot.
    data.colorOwned.add("");
    PlayerData read = PlayerDataFormat::decode(PlayerDataFormat::encode(data));
    EXPECT_EQ(read, data);
    // Nine adds take the capacity from 4 to 8 to 16 and the change counter to 9; both have to
    // survive.
    EXPECT_EQ(read.skinOwned.capacity(), 16);
    EXPECT_EQ(read.skinOwned.version(), 9);
    EXPECT_EQ(read.trailOwned.version(), 41);
    EXPECT_EQ(PlayerDataFormat::encode(read), PlayerDataFormat::encode(data));
}

TEST(PlayerDataFormat, stringLengthsAreSevenBitGroupsOfTheUtf8ByteCount) {
    PlayerData data;
    // The low seven bits of 202 are 0x4A, and the high bit marks that more follows, giving 0xCA;
    // 202 >> 7 = 1 gives the second byte.
    data.dailyRewardDate = std::string(200, 'x') + "é"; // 202 bytes: 0xCA 0x01
    std::string stream = PlayerDataFormat::encode(data);
    // Record type 6, the id 3 in four bytes with the lowest first, the two length bytes and the
    // first two characters. The explicit length 9 is needed because a plain literal would end at
    // the first zero byte.
    EXPECT_NE(stream.find(std::string("\x06\x03\x00\x00\x00\xCA\x01xx", 9)), std::string::npos);
    EXPECT_EQ(PlayerDataFormat::decode(stream), data);
}

// Streams the standard serializer does not write for this class but that the format allows.
TEST(PlayerDataFormat, readsOtherConformingFormsOfTheRecord) {
    const std::string otherLibrary = "SomeGame, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";
    struct Case {
        std::string stream;
        PlayerData expected;
        const char* why;
    };
    PlayerData shared;
    shared.dailyRewardDate = "MainSkin";
    // The date and the names are all "MainSkin" because the stream holds a single string object
    // that each of them refers to. The two numbers are the capacity and the change counter.
    shared.skinOwned = NameList::restored({"MainSkin", "MainSkin"}, 2, 7);
    shared.trailOwned = NameList::restored({"MainSkin", "MainSkin"}, 2, 7);

    PlayerData untyped = PlayerData::defaultRecord();
    // Not 0, so that a currency that was skipped and left at its initial value would be noticed.
    untyped.currency = 77;

    std::vector<Case> cases;
    {
        NrbfStream s; // libraries before any record, and between records; another library name
        // Libraries 40 to 42 are used by no class. They check that such records are passed over
        // wherever they stand, and that the name of library 2 is not compared with the game's own.
        s.header(1).library(2, otherLibrary).library(40, "Unused").playerDataClass(1, 2);
        s.i32(0).string(3, "").reference(4).reference(5).reference(6);
        s.library(41, "Between").listClass(4).reference(7).i32(1).i32(1);
        s.classWithId(5, 4).reference(8).i32(1).i32(1).classWithId(6, 4).reference(9).i32(1).i32(1);
        s.stringArray(7, 4).string(10, "MainSkin").nulls256(3);
        s.stringArray(8, 4).string(11, "MainTrail").null().null().null();
        s.stringArray(9, 4).string(12, "MainColor").nulls(3);
        s.library(42, "Last").end();
        cases.push_back({s.bytes, PlayerData::defaultRecord(),
                         "library records where the format lets them stand, "
                         "null runs in every form"});
    }
    {
        NrbfStream s; // one string object used as the date and in both lists; one array shared by two lists
        s.header(1).library(2, library).playerDataClass(1, 2);
        s.i32(0).reference(9).reference(4).reference(5).reference(6);
        s.stringArray(7, 2).reference(9).reference(9); // refers forward to the string
        s.string(9, "MainSkin");                       // a string standing alone at the top level
        s.listClass(4).reference(7).i32(2).i32(7);
        s.classWithId(5, 4).reference(7).i32(2).i32(7); // backward to the same array
        s.classWithId(6, 4).reference(8).i32(0).i32(0);
        s.stringArray(8, 0).end();
        cases.push_back({s.bytes, shared, "references forward and backward, shared strings and arrays"});
    }
    {
        NrbfStream s; // class records without member types: values carry their own record types
        s.header(1).library(2, library);
        s.u8(3)
            .classInfo(1, "PlayerData", {"currency", "dailyRewardDate", "skinOwned", "trailOwned", "colorOwned"})
            .i32(2);           // ClassWithMembers
        // The class record declared no member types, so the value brings its own: the first 8 is
        // the record type and the second the code for Int32.
        s.u8(8).u8(8).i32(77); // MemberPrimitiveTyped Int32
        s.string(3, "").reference(4).reference(5).reference(6);
        s.u8(2).classInfo(4, NrbfStream::listName, {"_items", "_size", "_version"}); // SystemClassWithMembers
        s.reference(7).u8(8).u8(8).i32(1).u8(8).u8(8).i32(1);
        // Object 4 was described without member types and this record borrows that description, so
        // _size and _version again carry the 8, 8 prefix.
        s.classWithId(5, 4).reference(8).u8(8).u8(8).i32(1).u8(8).u8(8).i32(1);
        s.classWithId(6, 4).reference(9).u8(8).u8(8).i32(1).u8(8).u8(8).i32(1);
        // BinaryArray, shape Single, rank 1, length 4, item type String
        s.u8(7).i32(7).u8(0).i32(1).i32(4).u8(1).string(10, "MainSkin").nulls256(3);
        // ArraySingleObject holding strings
        s.u8(16).i32(8).i32(4).string(11, "MainTrail").nulls256(3);
        s.stringArray(9, 4).string(12, "MainColor").nulls256(3);
        s.end();
        cases.push_back({s.bytes, untyped, "untyped class records, BinaryArray and ArraySingleObject"});
    }
    {
        NrbfStream s; // the members in another order, the lists written inline as member values
        s.header(1).library(2, library);
        s.u8(5).classInfo(1, "PlayerData", {"colorOwned", "trailOwned", "skinOwned", "dailyRewardDate", "currency"});
        // The type codes come first, one for each member in the order just named: three system
        // classes, a string and a primitive. Then come the details that some types need: a class
        // name for each list, nothing for the string, and 8 (Int32) for the primitive. The last
        // number is the library id.
        s.u8(3)
            .u8(3)
            .u8(3)
            .u8(1)
            .u8(0)
            .text(NrbfStream::listName)
            .text(NrbfStream::listName)
            .text(NrbfStream::listName)
            .u8(8)
            .i32(2);
        // Stands where the value of colorOwned is due, not behind a reference. The next two are
        // trailOwned and skinOwned, so arrays 7, 8 and 9 hold the colour, the trail and the skin,
        // in that order.
        s.listClass(4).reference(7).i32(1).i32(1);
        s.classWithId(5, 4).reference(8).i32(1).i32(1);
        s.classWithId(6, 4).reference(9).i32(1).i32(1);
        // The date and the balance come last, as the member list above says. A reader that went by
        // position would take them for something else.
        s.string(3, "").i32(0);
        s.stringArray(7, 4).string(10, "MainColor").nulls256(3);
        s.stringArray(8, 4).string(11, "MainTrail").nulls256(3);
        s.stringArray(9, 4).string(12, "MainSkin").nulls256(3);
        s.end();
        cases.push_back({s.bytes, PlayerData::defaultRecord(), "members matched by name, classes nested inline"});
    }
    for (const Case& c : cases) {
        // Caught case by case, so a refused stream is reported with its reason and the remaining
        // cases still run.
        try {
            PlayerData read = PlayerDataFormat::decode(c.stream);
            EXPECT_EQ(read, c.expected) << c.why;
            // Encoding gives the standard form, which need not equal the bytes that were read, so
            // the records are compared and not the streams.
            EXPECT_EQ(PlayerDataFormat::decode(PlayerDataFormat::encode(read)), read) << c.why << ", written again";
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.why << ": " << error.what();
        }
    }
}

// The standard reader takes a null where a list belongs; such a file must stay readable.
TEST(PlayerDataFormat, nullListsReadAsEmptyListsAndAreWrittenBackAsLists) {
    struct Case {
        std::string stream;
        PlayerData expected;
        const char* why;
    };
    PlayerData skinsOnly;
    skinsOnly.currency = 216;
    skinsOnly.dailyRewardDate = "24/12/2026";
    skinsOnly.skinOwned.add("MainSkin");
    PlayerData trailsOnly;
    trailsOnly.trailOwned.add("MainTrail");

    std::vector<Case> cases;
    {
        NrbfStream s; // every list null, the last two as one run of nulls
        s.header(1).library(2, library).playerDataClass(1, 2);
        // After the balance, the first null is the date and the second the skins; the run of two
        // stands for the trails and colours, so one record fills two members.
        s.i32(0).null().null().nulls256(2).end();
        cases.push_back({s.bytes, PlayerData{}, "three null lists, two of them one ObjectNullMultiple256"});
    }
    {
        NrbfStream s; // a list, then two nulls as an ObjectNullMultiple
        s.header(1).library(2, library).playerDataClass(1, 2);
        // The reference is the skin list, and the run of two nulls covers the trails and colours
        // after it.
        s.i32(216).string(3, "24/12/2026").reference(4).nulls(2);
        s.listClass(4).reference(5).i32(1).i32(1);
        s.stringArray(5, 4).string(6, "MainSkin").nulls256(3).end();
        cases.push_back({s.bytes, skinsOnly, "the last two lists null after a real one"});
    }
    {
        NrbfStream s; // a null between lists: the list class is first described by the second list
        s.header(1).library(2, library).playerDataClass(1, 2);
        // The nulls are the date, the skins and the colours. List 4 is the trail list, so the
        // description of the list class must not be expected from the first list member.
        s.i32(0).null().null().reference(4).null();
        s.listClass(4).reference(5).i32(1).i32(1);
        s.stringArray(5, 4).string(6, "MainTrail").nulls256(3).end();
        cases.push_back({s.bytes, trailsOnly, "only the middle list present"});
    }
    for (const Case& c : cases) {
        try {
            PlayerData read = PlayerDataFormat::decode(c.stream);
            EXPECT_EQ(read, c.expected) << c.why;
            // Encoding writes three real lists again, and reading those must give the same record
            // as the nulls did.
            EXPECT_EQ(PlayerDataFormat::decode(PlayerDataFormat::encode(read)), read) << c.why << ", written again";
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.why << ": " << error.what();
        }
    }
}

TEST(PlayerDataFormat, aStreamCutShortAtAnyLengthIsRefused) {
    for (const std::string& stream : {defaultStream(), newRecordStream()}) {
        // Runs from the empty stream to one that lacks only its last byte. A cut must not pass as
        // a shorter record, even where it falls between two whole records.
        for (size_t length = 0; length < stream.size(); ++length)
            EXPECT_THROW(PlayerDataFormat::decode(stream.substr(0, length)), nrbf::FormatError) << length;
    }
}

TEST(PlayerDataFormat, aRootOfAnotherClassIsATypeError) {
    NrbfStream s;
    // A well-formed stream with one Int32 member of value 5. Nothing is damaged, so the error has
    // to be about the class and not the format.
    s.header(1).library(2, library).u8(5).classInfo(1, "Settings", {"volume"}).u8(0).u8(8).i32(2).i32(5).end();
    EXPECT_THROW(PlayerDataFormat::decode(s.bytes), WrongRootTypeError);
    NrbfStream text;
    // The root is a string whose text happens to be the class name, which must not count as an
    // object of that class.
    text.header(1).string(1, "PlayerData").end();
    EXPECT_THROW(PlayerDataFormat::decode(text.bytes), WrongRootTypeError);
}

// Each case changes one thing in an otherwise valid stream.
TEST(PlayerDataFormat, refusesStreamsThatDoNotFitTheFormatOrTheRecord) {
    std::string valid = defaultStream();
    // Overwrites bytes in place, so the length and later offsets stay the same.
    auto patched = [&](size_t at, std::string bytes) {
        std::string s = valid;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Replaces the first match and may change the length. The text has to occur in the valid
    // stream: otherwise find gives npos and replace throws.
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string s = valid;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // The offset of the type byte that opens the record of array 7, so patching one byte there
    // turns it into another kind of record.
    const size_t arrayAt = valid.find(NrbfStream().stringArray(7, 4).bytes);
    // A reference takes five bytes, one for its type and four for the id, so this offset is the
    // _size that follows _items in the first list. That array has room for 4 and holds one name: 5
    // is too many, and 0 leaves a name past the size.
    const size_t sizeAt = valid.find(NrbfStream().reference(7).bytes) + 5;
    struct Case {
        std::string stream;
        std::string message; // a fragment of the reader's message
    };
    // Offset 9 is the major version, after one type byte and two four-byte ids. The byte 0x63 is
    // 99, a type the format does not have. The UTF-8 case swaps two letters for two bytes, so the
    // length stays 8 and only the encoding is wrong. The "past the end" case claims 127 bytes,
    // more than remain. Array 7 claiming 2147483647 items must be refused because other records
    // turn up where items are due.
    const Case cases[] = {
        {"", "empty"},
        {patched(0, "\x07"), "does not start with a SerializationHeaderRecord"},
        {patched(9, std::string("\x02\x00\x00\x00", 4)), "version 2.0"},
        {valid + "x", "follow the MessageEnd"},
        {valid.substr(0, valid.size() - 1), "ends before its MessageEnd"},
        {patched(arrayAt, "\x63"), "unknown record type 99"},
        {patched(arrayAt, "\x15"), "remoting call"},
        {patched(arrayAt, "\x08"), "cannot stand at the top level"},
        {replaced(NrbfStream().string(10, "MainSkin").bytes, NrbfStream().u8(6).i32(10).u8(0x7F).raw("MainSkin").bytes),
         "past the end"},
        {replaced(NrbfStream().text("MainSkin").bytes, NrbfStream().u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F).bytes),
         "31 bits"},
        {replaced("MainSkin", "Main\xC0\xAFin"), "UTF-8"},
        {replaced(NrbfStream().stringArray(7, 4).bytes, NrbfStream().stringArray(7, -1).bytes), "negative"},
        {replaced(NrbfStream().stringArray(7, 4).bytes, NrbfStream().stringArray(7, 2147483647).bytes),
         "among the items"},
        {replaced(NrbfStream().string(10, "MainSkin").nulls256(3).bytes,
                  NrbfStream().string(10, "MainSkin").nulls256(4).bytes),
         "runs past the end of an array"},
        {replaced(NrbfStream().stringArray(8, 4).bytes, NrbfStream().stringArray(7, 4).bytes), "defined twice"},
        {replaced(NrbfStream().reference(9).bytes, NrbfStream().reference(99).bytes), "not in the stream"},
        {replaced(NrbfStream().reference(9).bytes, NrbfStream().reference(0).bytes), "id 0"},
        {replaced(NrbfStream().classWithId(5, 4).bytes, NrbfStream().classWithId(5, 77).bytes), "has not been read"},
        {replaced(NrbfStream().reference(4).bytes, NrbfStream().reference(3).bytes), "not a list of strings"},
        {replaced(NrbfStream().library(2, library).bytes, NrbfStream().library(3, library).bytes),
         "used before a BinaryLibrary"},
        {replaced("dailyRewardDate", "dailyRewardDat_"), "no member \"dailyRewardDate\""},
        {patched(sizeAt, std::string("\x05\x00\x00\x00", 4)), "_size 5 but room for 4"},
        {patched(sizeAt, std::string("\xFF\xFF\xFF\xFF", 4)), "_size -1"},
        {patched(sizeAt, std::string("\x00\x00\x00\x00", 4)), "past its size"},
        {replaced(NrbfStream().string(10, "MainSkin").nulls256(3).bytes, NrbfStream().nulls(4).bytes), "null name"},
        {replaced(NrbfStream().reference(7).bytes, NrbfStream().reference(10).bytes), "_items is not"},
        {replaced(NrbfStream().string(3, "").bytes, NrbfStream().reference(4).bytes),
         "dailyRewardDate is not a string"},
    };
    for (const Case& c : cases) {
        try {
            PlayerDataFormat::decode(c.stream);
            // Reached only when decode returned without throwing, which is a failure for each case
            // here.
            ADD_FAILURE() << "accepted; expected \"" << c.message << "\"";
        } catch (const nrbf::FormatError& error) {
            // The message is compared as well, so a stream refused for some other reason does not
            // pass.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "expected \"" << c.message << "\", got \"" << error.what() << "\"";
        }
    }
}

} // namespace
