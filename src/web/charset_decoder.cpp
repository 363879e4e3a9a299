#include "web/charset_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "text/ascii.h"
#include "text/code_page.h"
#include "text/icu_converter.h"

namespace mlf {

namespace {

// Declared names (lower case) and the converter each means on the Windows systems the
// site's pages are written for.
const std::map<std::string, const char*>& KnownCharsets() {
  static const std::map<std::string, const char*> table = {
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"unicode", "UTF-16LE"},  // the Windows name for UTF-16 little-endian
      {"utf-16", "UTF-16LE"},
      {"utf-16le", "UTF-16LE"},
      {"utf-16be", "UTF-16BE"},
      {"unicodefffe", "UTF-16BE"},
      {"gbk", "windows-936-2000"},
      {"gb2312", "windows-936-2000"},
      {"x-gbk", "windows-936-2000"},
      {"cp936", "windows-936-2000"},
      {"windows-936", "windows-936-2000"},
      {"euc-cn", "windows-936-2000"},
      {"gb18030", "gb18030"},
      {"big5", "windows-950-2000"},
      {"cp950", "windows-950-2000"},
      {"shift_jis", "ibm-943_P15A-2003"},
      {"shift-jis", "ibm-943_P15A-2003"},
      {"sjis", "ibm-943_P15A-2003"},
      {"x-sjis", "ibm-943_P15A-2003"},
      {"euc-jp", "ibm-33722_P12A_P12A-2009_U2"},
      {"iso-2022-jp", "ISO_2022,locale=ja,version=0"},
      {"euc-kr", "windows-949-2000"},
      {"ks_c_5601-1987", "windows-949-2000"},
      {"koi8-r", "ibm-878_P100-1996"},
      {"us-ascii", "ibm-5348_P100-1997"},  // Windows reads these as code page 1252
      {"ascii", "ibm-5348_P100-1997"},
      {"iso-8859-1", "ibm-5348_P100-1997"},
      {"latin1", "ibm-5348_P100-1997"},
      {"windows-1250", "ibm-5346_P100-1998"},
      {"windows-1251", "ibm-5347_P100-1998"},
      {"windows-1252", "ibm-5348_P100-1997"},
      {"windows-1253", "ibm-5349_P100-1998"},
      {"windows-1254", "ibm-5350_P100-1998"},
      {"windows-1255", "ibm-9447_P100-2002"},
      {"windows-1256", "ibm-9448_X100-2005"},
      {"windows-1257", "ibm-9449_P100-2002"},
      {"windows-1258", "ibm-5354_P100-1998"},
      {"iso-8859-2", "ISO-8859-2"},
      {"iso-8859-5", "ISO-8859-5"},
      {"iso-8859-7", "ISO-8859-7"},
      {"iso-8859-15", "ISO-8859-15"},
  };
  return table;
}

}  // namespace

namespace {

// The body's units in the converter `name`; nothing when it cannot be opened or read.
std::optional<std::u16string> ReadUnits(std::span<const std::uint8_t> body, const char* name) {
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  const std::string_view own(name);
  if (own == "windows-936-2000" || own == "gb18030") {
    // The program's own reading: code page 936, and GB18030's four-byte characters, which
    // pages that declare GBK or GB2312 hold too (browsers read them as GB18030).
    return ToUtf16(bytes);
  }
  UErrorCode error = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(name, &error));
  if (!converter) return std::nullopt;
  ReadInvalidInputAsQuestionMark(converter.get());
  // No converter here gives more than one UTF-16 unit per input byte plus the odd
  // surrogate pair per four bytes; twice the input is ample.
  std::u16string units(body.size() * 2 + 2, u'\0');
  error = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  units.resize(length);
  return units;
}

}  // namespace

std::optional<Text> DecodeCharset(std::span<const std::uint8_t> body, const Text& charsetName) {
  auto known = KnownCharsets().find(AsciiLower(charsetName.view()));
  if (known == KnownCharsets().end()) return std::nullopt;
  std::optional<std::u16string> units = ReadUnits(body, known->second);
  if (!units) return std::nullopt;
  std::u16string_view text = *units;
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  return FromUtf16(text);
}

namespace {

// `units` in the converter's set, or nothing when the set cannot hold one of them (never
// a substitute byte on the wire). Sized by asking first: a stateful set such as
// ISO-2022-JP writes escapes around every change of script.
std::optional<std::string> Convert(UConverter* converter, std::u16string_view units) {
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error)) return std::nullopt;
  ucnv_resetFromUnicode(converter);
  const int32_t length = ucnv_fromUChars(converter, nullptr, 0, units.data(),
                                         static_cast<int32_t>(units.size()), &error);
  if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  error = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter);
  ucnv_fromUChars(converter, bytes.data(), length, units.data(), static_cast<int32_t>(units.size()),
                  &error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> EncodeCharset(const Text& text, std::string_view charsetName,
                                         std::u16string* unheld) {
  auto known = KnownCharsets().find(AsciiLower(charsetName));
  if (known == KnownCharsets().end()) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(known->second, &error));
  if (!converter) return std::nullopt;
  const std::u16string units = ToUtf16(text.view());
  if (std::optional<std::string> bytes = Convert(converter.get(), units)) return bytes;
  // Which character: the first that cannot be written alone.
  for (std::size_t i = 0; unheld != nullptr && i < units.size();) {
    const std::size_t size =
        U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1]) ? 2 : 1;
    if (!Convert(converter.get(), std::u16string_view(units).substr(i, size))) {
      *unheld = units.substr(i, size);
      break;
    }
    i += size;
  }
  return std::nullopt;
}

bool IsKnownCharset(std::string_view charsetName) {
  return KnownCharsets().contains(AsciiLower(charsetName));
}

}  // namespace mlf
