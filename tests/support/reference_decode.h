// The program's text decoded by the converter library: code page 936 in one call over
// each run between four-byte characters, each four-byte character by the library's
// GB18030 converter, invalid input as "?". The reference that the program's faster
// decoder must agree with.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <string>
#include <string_view>

namespace mlf::testing_support {

// Invalid input reads as "?" (the converter's own U+FFFD could not be told from a real
// U+FFFD, which GB18030 can hold).
inline void ReferenceQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                  UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar question = u'?';
  ucnv_cbToUWriteUChars(args, &question, 1, 0, error);
}

inline std::u16string ReferenceDecodeWith(const char* converterName, std::string_view bytes) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converterName, &error);
  ucnv_setToUCallBack(converter, ReferenceQuestionMark, nullptr, nullptr, nullptr, &error);
  std::u16string out(bytes.size() + 2, u'\0');
  int32_t n = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &error);
  ucnv_close(converter);
  out.resize(U_SUCCESS(error) || error == U_STRING_NOT_TERMINATED_WARNING ? n : 0);
  return out;
}

inline std::u16string ReferenceDecode(std::string_view bytes) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto lead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
  auto digit = [](unsigned char b) { return b >= '0' && b <= '9'; };
  std::u16string out;
  std::size_t run = 0, i = 0;
  while (i < bytes.size()) {
    if (at(i) < 0x80) {
      ++i;
    } else if (i + 3 < bytes.size() && lead(at(i)) && digit(at(i + 1)) && lead(at(i + 2)) &&
               digit(at(i + 3))) {
      out += ReferenceDecodeWith("windows-936-2000", bytes.substr(run, i - run));
      out += ReferenceDecodeWith("gb18030", bytes.substr(i, 4));
      run = i += 4;
    } else {
      i += at(i) == 0x80 || at(i) == 0xFF ? 1 : 2;
    }
  }
  if (run < bytes.size()) out += ReferenceDecodeWith("windows-936-2000", bytes.substr(run));
  return out;
}

}  // namespace mlf::testing_support
