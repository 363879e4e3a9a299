// An ICU converter that closes itself.
#pragma once

#include <unicode/ucnv.h>

#include <memory>

namespace mlf {

struct IcuConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using IcuConverter = std::unique_ptr<UConverter, IcuConverterCloser>;

// Makes `converter` read invalid or unassigned input as "?", as code page 936 does,
// rather than as U+FFFD, which the program's text would keep as a character.
void ReadInvalidInputAsQuestionMark(UConverter* converter);

}  // namespace mlf
