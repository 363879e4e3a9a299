// Text from outside (a page, a status line, a file, an argument) made fit to show: control
// characters become visible escapes and a long text is cut, so that nothing it holds can
// act on a terminal or a widget.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace mlf {

// No cut: the whole text, escaped.
inline constexpr std::size_t kWholeText = static_cast<std::size_t>(-1);

// GBK text with every C0 control and DEL written as an escape ("\n", "\r", "\t",
// "\x1B"), cut after `maxBytes` bytes of the result on a character boundary, with "…"
// after a cut. A control byte is never the trail of a two-byte character in GBK, so one
// after a lead byte is escaped too; the rest stays as it is.
Text VisibleText(const Text& text, std::size_t maxBytes = kWholeText);

// The same for UTF-8 text, C1 controls (U+0080 to U+009F) too ("\u009B").
std::string VisibleUtf8(std::string_view utf8, std::size_t maxBytes = kWholeText);

// Whether `bytes` holds a CR, an LF or a zero byte: what would end a line of a request
// head or a file early.
bool HasLineBreak(std::string_view bytes);

}  // namespace mlf
