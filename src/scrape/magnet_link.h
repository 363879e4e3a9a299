// The one rule for a link that may leave the program (to the clipboard, to the torrent
// program): a magnet link of printable ASCII, of a length a real one has. What a page
// put in the link cell otherwise stays in the list, shown as text, and goes nowhere.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "text/text.h"

namespace mlf {

// Longer than any real magnet link, trackers and all.
inline constexpr std::size_t kMaxMagnetLinkBytes = 8 * 1024;

enum class MagnetLinkFault {
  kNone,
  kNotMagnet,    // does not start with "magnet:?"
  kUnprintable,  // holds a blank, a control or a byte outside ASCII
  kTooLong,      // longer than kMaxMagnetLinkBytes
};

MagnetLinkFault CheckMagnetLink(const Text& link);

// The infohash of a magnet link, as 40 lower-case hex digits: the value of the first "xt"
// parameter of its query that is "urn:btih:" and 40 hex digits, or 32 base32 characters
// (RFC 4648) converted; none when it has no such parameter.
std::optional<std::string> InfoHashOf(const Text& magnetLink);

// What makes two magnet links the same torrent: its infohash ("h" and the hex digits), or,
// without one, its whole text ("t" and the text).
std::string MagnetLinkKey(const Text& magnetLink);

// How many different magnet links `page` holds, wherever they stand (an href, a data-*
// attribute, a value, text): each "magnet:?" up to a quote, a bracket or a blank, its
// character references decoded, counted once by its infohash (or, without one, by its
// text). What a writer of a definition compares the rows with.
std::size_t DistinctMagnetLinks(const Text& page);

}  // namespace mlf
