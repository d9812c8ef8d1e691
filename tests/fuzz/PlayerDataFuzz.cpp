// Feeds arbitrary bytes to the player data reader. Beyond "no crash, no read outside the input,
// no unbounded allocation" (the sanitizers and libFuzzer's limits), whatever it accepts must
// write and read back to the same record, and writing that again must give the same bytes.
#include "platform/io/NrbfReader.h"
#include "player/PlayerDataFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace updraft;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<nrbf::RecordInfo> records;
    try {
        nrbf::NrbfReader::read(bytes, &records);
    } catch (const nrbf::FormatError&) {
    }
    try {
        PlayerData record = PlayerDataFormat::decode(bytes);
        std::string written = PlayerDataFormat::encode(record);
        PlayerData again = PlayerDataFormat::decode(written);
        if (!(again == record) || PlayerDataFormat::encode(again) != written) std::abort();
    } catch (const nrbf::FormatError&) {
    } catch (const WrongRootTypeError&) {
    }
    return 0;
}
