#pragma once

#include "platform/io/NrbfModel.h"

#include <string>

namespace updraft::nrbf {

// Writes an object graph as one .NET binary-format stream, record for record as the standard
// .NET serializer writes it:
// - ids are handed out from one counter, to objects and libraries alike, when each is first met:
//   the root is 1; a class's library when the class is written, then its member values in
//   member order; objects met inside an array when the array is written;
// - the root comes first and every other class or array follows in the order it was first
//   met, each written once and referred to by MemberReference; strings are written where they
//   are first met and referred to afterwards;
// - a class's description is written with its first instance (SystemClassWithMembersAndTypes
//   for system classes, else ClassWithMembersAndTypes after its BinaryLibrary record) and later
//   instances are ClassWithId records that point at that first instance;
// - runs of null array items are ObjectNull for one, ObjectNullMultiple256 for 2 to 255 and
//   ObjectNullMultiple for more; null members are one ObjectNull each.
//
// It writes classes with member types, strings and zero-based one-dimensional arrays of
// strings; it refuses other graphs, and text that is not UTF-8, with FormatError.
class NrbfWriter {
public:
    static std::string write(const Graph& graph);
};

} // namespace updraft::nrbf
