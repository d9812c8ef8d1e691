#pragma once

#include "platform/io/NrbfModel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace updraft::nrbf {

// One record of a stream, as a listing shows it.
struct RecordInfo {
    size_t offset = 0;
    RecordType type = RecordType::SerializedStreamHeader;
    int32_t id = 0;     // the object or library id that the record defines; 0 when it defines none
    std::string detail; // the rest of what it says, in a few words
};

// Reads one .NET binary-format stream into its object graph.
//
// It takes every record type that an object graph can hold: classes with and without member
// types, ClassWithId, strings, typed primitives, the four array records, references forward and
// backward, ObjectNull and the null runs, and library records before any record. It refuses
// everything else, naming the byte where the problem is: an unknown or misplaced record,
// a length or count past the end of the data, an id defined twice or never defined, a library
// or class description used before it was given, text that is not UTF-8, and bytes after the
// MessageEnd record. Nothing it reads can make it read past its input, and what it allocates
// grows with the bytes it has read, never with a count or length the data merely claims.
class NrbfReader {
public:
    // Larger inputs are refused before anything is read: the player data file is about a kilobyte.
    static constexpr size_t maxInputBytes = size_t{1} << 20;
    // Class records written inside class records may nest this deep, and no deeper.
    static constexpr int maxNesting = 32;

    // Reads the whole input as one stream. Throws FormatError. When `records` is given, every
    // record is appended to it as it is read, so that it also lists those before a failure.
    static Graph read(std::string_view bytes, std::vector<RecordInfo>* records = nullptr);
};

} // namespace updraft::nrbf
