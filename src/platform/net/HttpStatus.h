#pragma once

#include <string>

namespace updraft {

// The standard reason phrase of an HTTP status code ("Unauthorized" for 401), empty if unknown.
std::string reasonPhrase(long status);

// The client's error text for an error status: the code and its reason phrase separated by
// one blank ("401 Unauthorized"); `received` is the server's own phrase, used for codes
// without a standard one.
std::string statusErrorText(long status, const std::string& received = {});

} // namespace updraft
