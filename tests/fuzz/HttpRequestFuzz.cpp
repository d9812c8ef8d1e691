// The request parser on arbitrary bytes: it never crashes or overruns, stays within its limits,
// and reads the same requests whether the bytes arrive at once or split where the input says.
#include "server/http/HttpRequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using updraft::server::HttpRequestParser;

struct Outcome {
    std::vector<std::string> requests; // method, target and body of each, in order
    int failure = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome parse(std::string_view bytes, size_t split) {
    HttpRequestParser parser({.maxHeadBytes = 512, .maxHeaders = 8, .maxBodyBytes = 256});
    Outcome outcome;
    auto collect = [&](HttpRequestParser::State state) {
        while (state == HttpRequestParser::State::Complete) {
            const auto& request = parser.request();
            if (request.body.size() > 256) std::abort();
            outcome.requests.push_back(request.method + " " + request.target + " " + request.body);
            parser.next();
            state = parser.resume();
        }
        if (state == HttpRequestParser::State::Failed) outcome.failure = parser.errorStatus();
        return state != HttpRequestParser::State::Failed;
    };
    for (size_t at = 0; at < bytes.size(); at += split)
        if (!collect(parser.feed(bytes.substr(at, split)))) break;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t split = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(parse(bytes, bytes.size() + 1) == parse(bytes, split))) std::abort();
    return 0;
}
