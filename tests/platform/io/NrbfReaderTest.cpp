/*
 * Feeds hand-built byte streams to NrbfReader::read and checks the object graph, the record list
 * or the error that comes out. NrbfStream appends one piece after another to its bytes, so the
 * order of the chained calls is the order in the stream, and end() comes last. Broken input is
 * expected to throw FormatError. The last test goes the other way and gives NrbfWriter graphs it
 * must refuse.
 */
#include "platform/io/NrbfReader.h"

#include "platform/io/NrbfWriter.h"
#include "support/NrbfStream.h"

#include <gtest/gtest.h>

using namespace updraft::nrbf;
using updraft::test::NrbfStream;

namespace {

// A class "C" of library 2 with one member of the given primitive type, as object 1.
NrbfStream onePrimitive(uint8_t primitive) {
    // The value itself is left out: the caller appends its bytes and then calls end(), since
    // member values follow the library id directly.
    NrbfStream s;
    s.header(1).library(2, "L").u8(5).classInfo(1, "C", {"v"}).u8(0).u8(primitive).i32(2);
    return s;
}

TEST(NrbfReader, listsEveryRecordWithItsOffsetAndId) {
    NrbfStream s;
    s.header(1).library(2, "L").u8(5).classInfo(1, "C", {"name"}).u8(1).i32(2);
    s.string(3, "x").end();
    std::vector<RecordInfo> records;
    NrbfReader::read(s.bytes, &records);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].type, RecordType::SerializedStreamHeader);
    EXPECT_EQ(records[1].type, RecordType::BinaryLibrary);
    // The header takes one type byte and four 32-bit integers, 1 + 4 * 4 = 17 bytes, so the
    // library record starts there.
    EXPECT_EQ(records[1].offset, 17u);
    EXPECT_EQ(records[1].id, 2);
    EXPECT_EQ(records[2].type, RecordType::ClassWithMembersAndTypes);
    EXPECT_EQ(records[2].id, 1);
    EXPECT_EQ(records[3].type, RecordType::BinaryObjectString);
    EXPECT_EQ(records[3].id, 3);
    EXPECT_EQ(records[3].detail, "\"x\"");
    EXPECT_EQ(records[4].type, RecordType::MessageEnd);
}

TEST(NrbfReader, readsPrimitivesOfEveryWidth) {
    struct Case {
        uint8_t primitive;
        std::string bytes;
        uint64_t bits;
    };
    // The bits hold the bytes with the lowest first and without sign extension: FE FF becomes
    // 0xFFFE. A Char keeps its UTF-8 bytes, 0xA9C3, rather than the code point. The Int64 needs an
    // explicit length, because its zero bytes would otherwise end the string early.
    const Case cases[] = {
        {1, "\x01", 1},                                                  // Boolean
        {7, "\xFE\xFF", 0xFFFE},                                         // Int16
        {8, "\x01\x02\x03\x04", 0x04030201},                             // Int32
        {9, std::string("\x01\0\0\0\0\0\0\x80", 8), 0x8000000000000001}, // Int64
        {3, "\xC3\xA9", 0xA9C3},                                         // Char: é in UTF-8
    };
    for (const Case& c : cases) {
        NrbfStream s = onePrimitive(c.primitive);
        s.raw(c.bytes).end();
        Graph graph = NrbfReader::read(s.bytes);
        EXPECT_EQ(graph.find(1)->values.at(0).bits, c.bits) << int(c.primitive);
    }
    NrbfStream decimal = onePrimitive(5);
    decimal.text("-1.25").end();
    EXPECT_EQ(NrbfReader::read(decimal.bytes).find(1)->values.at(0).text, "-1.25");
}

TEST(NrbfReader, aHugeRunOfNullsCostsOneEntry) {
    NrbfStream s;
    // The run and the single null fill the array exactly, INT32_MAX - 1 + 1 items, and
    // neighbouring nulls share one entry. With an entry per item, a few bytes of input would take
    // gigabytes of memory.
    s.header(1).stringArray(1, INT32_MAX).nulls(INT32_MAX - 1).null().end();
    Graph graph = NrbfReader::read(s.bytes);
    EXPECT_EQ(graph.find(1)->itemCount(), INT32_MAX);
    EXPECT_EQ(graph.find(1)->values.size(), 1u);
}

TEST(NrbfReader, refusesWhatNoObjectGraphHolds) {
    std::string deep;
    {
        NrbfStream s;
        s.header(1).library(2, "L");
        // Each class record stands where the previous one's member value belongs, so all 40 are
        // open at once and pass the limit of 32.
        for (int i = 0; i < 40; ++i) s.u8(3).classInfo(i + 1, "Node", {"next"}).i32(2);
        s.null().end();
        deep = s.bytes;
    }
    NrbfStream nullsOverPrimitive;
    // A run of two nulls covers a, which may be null, and then b, an Int32, which may not.
    nullsOverPrimitive.header(1).library(2, "L").u8(5).classInfo(1, "C", {"a", "b"}).u8(2).u8(0).u8(8).i32(2);
    nullsOverPrimitive.nulls256(2).end();
    NrbfStream twoNullsForOneMember;
    twoNullsForOneMember.header(1).library(2, "L").u8(3).classInfo(1, "C", {"a"}).i32(2).nulls256(2).end();
    NrbfStream badPrimitive = onePrimitive(4); // 4 is unused in the primitive types
    NrbfStream badRank;
    badRank.header(1).u8(7).i32(1).u8(0).i32(0).end();
    NrbfStream zeroNulls;
    zeroNulls.header(1).stringArray(1, 1).nulls256(0).end();
    struct Case {
        std::string stream;
        std::string message;
    };
    const Case cases[] = {
        {deep, "nest more than 32"},
        {std::string(NrbfReader::maxInputBytes + 1, '\0'), "larger than the"},
        {nullsOverPrimitive.bytes, "covers a primitive member"},
        {twoNullsForOneMember.bytes, "past the last member"},
        {badPrimitive.bytes, "primitive type 4 is not allowed"},
        {badRank.bytes, "rank 0"},
        {zeroNulls.bytes, "zero nulls"},
        {NrbfStream().header(2).string(1, "x").end().bytes, "root object 2 is not in the stream"},
    };
    for (const Case& c : cases) {
        try {
            NrbfReader::read(c.stream);
            ADD_FAILURE() << "accepted; expected \"" << c.message << "\"";
        } catch (const FormatError& error) {
            // The text is checked as well, so a stream refused for some other reason fails the
            // test.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "expected \"" << c.message << "\", got \"" << error.what() << "\"";
        }
    }
}

TEST(NrbfWriter, refusesGraphsItCannotWrite) {
    Graph text;
    Object string;
    string.text = "x";
    text.root = text.add(string);
    EXPECT_THROW(NrbfWriter::write(text), FormatError) << "the root must be a class";

    Graph untyped;
    Object instance;
    instance.kind = Object::Kind::Class;
    auto metadata = std::make_shared<ClassMetadata>();
    metadata->name = "C";
    metadata->memberNames = {"v"};
    instance.metadata = metadata;
    instance.values = {Value::int32(1)};
    untyped.root = untyped.add(instance);
    EXPECT_THROW(NrbfWriter::write(untyped), FormatError) << "a class needs its member types";
}

} // namespace
