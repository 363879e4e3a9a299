// What a person reads in a cell that a site definition's pattern took out of a page: the
// page's HTML as a browser shows it, in one line.
#pragma once

#include <string>

#include "text/text.h"

namespace mlf {

// The text a person reads in `html`: comments and tags removed first, then every
// character reference decoded (all of HTML's named ones, and every numeric one, as a
// browser reads them in text), then each run of blanks (space, tab, line breaks, no-break
// space, full-width space) made one space and both ends trimmed. Tags go first, so that
// "&lt;b&gt;" stays the text "<b>". Linear in the cell.
Text ReadableCellText(const Text& html);

// `text` with its character references decoded and nothing else: a magnet link.
Text DecodeCharacterReferences(const Text& text);

// Whether `text` still holds something a reader would not expect in a cell read with
// ReadableCellText: a tag, or what looks like a reference left undecoded. What it found,
// or empty.
std::string LeftoverMarkup(const Text& cell);

}  // namespace mlf
