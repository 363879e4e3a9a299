// Decoding page bytes of a declared character set into GBK.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/text.h"

namespace mlf {

// The body read as `charsetName` and written in GBK ("?" for what GBK cannot hold, and
// for bytes invalid in that set); a leading byte-order mark is dropped. Nothing when the
// name is not one we know: names go through our own table, not the converter library's
// loose alias matching.
std::optional<Text> DecodeCharset(std::span<const std::uint8_t> body, const Text& charsetName);

// GBK text written in `charsetName` (a site's charset, for its query address): "?" for
// what that set cannot hold. Nothing when the name is not one the table knows.
std::optional<std::string> EncodeCharset(const Text& text, std::string_view charsetName);

// Whether the table knows `charsetName` (any letter case).
bool IsKnownCharset(std::string_view charsetName);

}  // namespace mlf
