#pragma once

#include "crosspromo/PromoRecords.h"

#include <string>
#include <string_view>

namespace updraft {

// The rules for names and links that come from the promotion server's files, which the game
// cannot trust: they decide which files are written in the data folder and which pages open.
namespace promo {

constexpr size_t maxFileNameBytes = 128;

// A plain file name: not empty, at most maxFileNameBytes, no separator ('/' or '\'), no "..",
// no control character, not hidden (a leading '.'). Such a name can only ever name a file
// directly inside the folder it is joined to.
bool isPlainFileName(std::string_view name);

// A name the promotion may write and read in the data folder for an asset of this type: a
// plain name ending in one of the type's extensions (.mp4, .m4v, .mov, .webm, .mkv for a
// clip; .png, .jpg, .jpeg for pictures, in any case). The game's own files there (the
// preferences, the player data, the identity, the log, the list copies) never end so.
bool isAssetFileName(std::string_view name, AssetType type);

// A store page the game may open: an http:// or https:// link with a host, no blanks or
// control characters.
bool isStoreLink(std::string_view url);

// A folder name lower-cased with every blank removed, as the server's folders are named.
std::string folderKey(std::string_view folderName);
// Lower-cased with every blank removed, as game ids are.
std::string lowerWithoutBlanks(std::string_view text);

// One path segment of a URL with every byte but the unreserved ones percent-escaped.
std::string escapeSegment(std::string_view segment);

} // namespace promo
} // namespace updraft
