// The six columns of the result list, as the window and the command line show them.
#pragma once

#include <array>

#include "scrape/result_extraction.h"
#include "text/text.h"

namespace mlf {

// A column by what it holds; a column keeps its number when the user drags it elsewhere.
enum ResultColumn : int {
  kRowNumberColumn = 0,
  kNameColumn = 1,
  kMagnetLinkColumn = 2,
  kFileCountColumn = 3,
  kSizeColumn = 4,
  kDateColumn = 5,
};

struct ResultColumnSpec {
  ResultColumn column;
  const char* titleUtf8;
  int width;  // in the window, pixels
};

// In column order.
const std::array<ResultColumnSpec, 6>& ResultColumns();

// What `column` shows of an entry: the field as the page wrote it, the file count with
// "个文件" after it (a defined site's only after a bare number); the row number is the
// list's own, given.
Text ResultCellText(const ResultRow& row, ResultColumn column, const Text& rowNumber);

}  // namespace mlf
