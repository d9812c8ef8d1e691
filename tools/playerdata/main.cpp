// playerdata: the player data file from the command line.
//   playerdata show FILE [--records]   the record as JSON; --records lists the stream's records
//   playerdata write FILE < record.json   writes the record as a player data file
//   playerdata check FILE              exits 1 with the reader's message for a damaged file
#include "platform/io/FileSystem.h"
#include "platform/io/NrbfReader.h"
#include "player/PlayerDataFormat.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace updraft;

namespace {

// Runs one of three commands on a player data file and hands its result back as the process exit
// status. Showing and checking load the whole file into memory and decode it; writing goes the
// other way, encoding JSON from standard input and then saving the bytes. Exceptions from decoding
// or encoding are caught inside the command and become status 1, while bad arguments and file
// errors become status 2.
constexpr int damaged = 1;
constexpr int usageOrFileError = 2;

constexpr const char* usageText =
    "usage: playerdata show FILE [--records]   the record as JSON; --records lists "
    "the stream's records\n"
    "       playerdata write FILE < record.json   writes the record as a player data file\n"
    "       playerdata check FILE                 exits 1 with the reader's message for a "
    "damaged file\n"
    "       playerdata --help                     this text\n";

int usage() {
    std::cerr << usageText;
    return usageOrFileError;
}

// Prints its own error, so callers only return the status; bytes is assigned only on success.
bool load(const std::string& path, std::string& bytes) {
    std::string error;
    std::optional<std::string> content = readWholeFile(path, &error);
    if (!content) {
        std::cerr << "playerdata: " << error << "\n";
        return false;
    }
    bytes = std::move(*content);
    return true;
}

void listRecords(const std::vector<nrbf::RecordInfo>& records) {
    for (const nrbf::RecordInfo& record : records) {
        std::printf("%6zu  %-32s", record.offset, std::string(nrbf::recordTypeName(record.type)).c_str());
        // An id of 0 prints as nine blanks, the width of "  id " plus a four-character number, so
        // the detail column stays aligned.
        if (record.id != 0)
            std::printf("  id %-4d", record.id);
        else
            std::printf("         ");
        std::printf("  %s\n", record.detail.c_str());
    }
}

int show(const std::string& path, bool records) {
    std::string bytes;
    if (!load(path, bytes)) return usageOrFileError;
    try {
        if (records) {
            // Declared outside the inner try so that entries gathered before a throw are still
            // there for the handler to print.
            std::vector<nrbf::RecordInfo> listing;
            try {
                nrbf::NrbfReader::read(bytes, &listing);
            } catch (...) {
                listRecords(listing); // the records before the fault, then the fault
                throw;
            }
            listRecords(listing);
        }
        // Decoding is a separate pass from the listing, so a stream can list in full and still end
        // here with an error and status 1.
        std::cout << PlayerDataFormat::decode(bytes).toJson() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "playerdata: " << path << ": " << error.what() << "\n";
        return damaged;
    }
}

int write(const std::string& path) {
    std::string json;
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, stdin)) json.append(chunk, n);
    std::string bytes;
    try {
        // Encoding finishes before the file is touched, so a rejected record leaves any existing
        // file as it was.
        bytes = PlayerDataFormat::encode(PlayerData::fromJson(json));
    } catch (const std::exception& error) {
        std::cerr << "playerdata: the record cannot be written: " << error.what() << "\n";
        return damaged;
    }
    // An empty string from the writer means success.
    if (std::string error = writeFileAtomically(path, bytes); !error.empty()) {
        std::cerr << "playerdata: " << error << "\n";
        return usageOrFileError;
    }
    return 0;
}

int check(const std::string& path) {
    std::string bytes;
    if (!load(path, bytes)) return usageOrFileError;
    try {
        // The decoded record is discarded; only whether decoding throws matters.
        PlayerDataFormat::decode(bytes);
    } catch (const std::exception& error) {
        std::cerr << path << ": " << error.what() << "\n";
        return damaged;
    }
    std::cout << path << ": ok\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Tested before the count check below, which would turn a lone --help into a usage error with
    // status 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usageText;
        return 0;
    }
    if (args.size() < 2) return usage();
    const std::string& command = args[0];
    const std::string& file = args[1];
    // Argument counts must match exactly: "check a b" matches no command and falls through to the
    // usage text.
    if (command == "show" && args.size() == 2) return show(file, false);
    if (command == "show" && args.size() == 3 && args[2] == "--records") return show(file, true);
    if (command == "write" && args.size() == 2) return write(file);
    if (command == "check" && args.size() == 2) return check(file);
    return usage();
}
