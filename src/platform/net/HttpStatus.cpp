/*
 * Turns a numeric HTTP status into the text shown for a failed request. The text comes from a
 * fixed table first, then from the phrase the server sent, then from the word "Error", so
 * something readable follows the number in each case.
 */
#include "HttpStatus.h"

#include <utility>

namespace updraft {

std::string reasonPhrase(long status) {
    // Holds error codes only, so 200 or 302 finds nothing here and gets an empty phrase.
    static constexpr std::pair<long, const char*> phrases[] = {
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    for (const auto& [code, phrase] : phrases)
        if (code == status) return phrase;
    return {};
}

std::string statusErrorText(long status, const std::string& received) {
    std::string phrase = reasonPhrase(status);
    // The server's phrase counts only when the table has none: 404 with "Nope" gives "404 Not
    // Found", while 599 with "Nope" gives "599 Nope", and 599 with an empty phrase gives "599
    // Error".
    if (phrase.empty()) phrase = received.empty() ? "Error" : received;
    return std::to_string(status) + " " + phrase;
}

} // namespace updraft
