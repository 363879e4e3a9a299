#include "text/unit_shape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/code_page.h"

namespace mlf {

namespace {

// Copies the ASCII bytes of in[0..n) that come before the first byte of 0x80 or more
// (whole blocks of sixteen: out has room for n rounded up); how many there were. The
// step over a block of ASCII does not wait for the block's bytes, so blocks overlap.
std::size_t CopyAscii(const char* in, std::size_t n, char* out) {
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (k < n && static_cast<unsigned char>(in[k]) < 0x80) {
    out[k] = in[k];
    ++k;
  }
  return k;
}

bool IsWellFormedTrail(unsigned char trail) {
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace

std::unique_ptr<const ShapeBytes> MakeShapeBytes(std::u16string_view named) {
  auto shapes = std::make_unique<ShapeBytes>();
  const std::array<bool, 128 * 256>& plain = PlainPairs();
  for (std::size_t k = 0; k < plain.size(); ++k) shapes->of[k] = plain[k] ? 0x80 : 0;
  for (std::size_t k = 0; k < named.size() && k < 127; ++k) {
    // A character that is no plain pair never reaches a shape: a text that holds it has none.
    const Text bytes = FromUtf16(named.substr(k, 1));
    if (bytes.size() != 2) continue;
    const std::size_t at = (static_cast<unsigned char>(bytes.bytes()[0]) - 0x80) * 256 +
                           static_cast<unsigned char>(bytes.bytes()[1]);
    if (plain[at]) shapes->of[at] = static_cast<unsigned char>(0x81 + k);
  }
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    bool simple = lead != 0x80 && lead != 0xFF;
    for (unsigned trail = 0; simple && trail <= 0xFF; ++trail) {
      if (IsWellFormedTrail(static_cast<unsigned char>(trail))) {
        simple = shapes->of[(lead - 0x80) * 256 + trail] == 0x80;
      }
    }
    shapes->lookUp[lead] = !simple;
  }
  return shapes;
}

bool UnitShape::Make(std::string_view text, const ShapeBytes& shapes) {
  size_ = 0;
  stretches_.clear();
  last_found_ = 0;
  const std::size_t n = text.size();
  if (n >= std::numeric_limits<std::uint32_t>::max()) return false;
  // Never shrunk, so never filled again.
  if (bytes_.size() < n) bytes_.resize(n);
  if (pairs_.size() < n) pairs_.resize(n);
  char* out = bytes_.data();
  char* pairs = pairs_.data();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  std::size_t used = 0, i = 0, wide = 0;
  while (i < n) {
    // used <= i, so `out` has room for the rest of the text.
    const std::size_t ascii = CopyAscii(text.data() + i, n - i, out + used);
    used += ascii, i += ascii;
    if (i == n) break;
    // A stretch of two-byte characters.
    const std::size_t begin = used;
    while (i + 1 < n && byte(i) >= 0x80) {
      const unsigned char lead = byte(i), trail = byte(i + 1);
      const unsigned char shaped = !shapes.lookUp[lead] && IsWellFormedTrail(trail)
                                       ? 0x80
                                       : shapes.of[(lead - 0x80) * 256 + trail];
      if (shaped == 0) return false;
      out[used++] = static_cast<char>(shaped);
      std::memcpy(pairs + 2 * wide, text.data() + i, 2);
      ++wide;
      i += 2;
    }
    if (i + 1 == n && byte(i) >= 0x80) return false;  // a lead byte without its trail
    const std::uint32_t before =
        stretches_.empty()
            ? 0
            : stretches_.back().before + (stretches_.back().end - stretches_.back().begin);
    stretches_.push_back(
        {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(used), before});
  }
  size_ = used;
  return true;
}

std::size_t UnitShape::WideBefore(std::size_t unit) const {
  // Cells are asked for in page order, a row's near one another: the search starts among
  // the stretches around the one found last, and widens only when the unit is not there.
  constexpr std::size_t kNear = 32;
  const auto first = stretches_.begin(), last = stretches_.end();
  const std::size_t near = std::min(last_found_, stretches_.size());
  auto low = first + static_cast<std::ptrdiff_t>(near > kNear ? near - kNear : 0);
  auto high = first + static_cast<std::ptrdiff_t>(std::min(near + kNear, stretches_.size()));
  if (low != first && unit < low->begin) low = first;
  if (high != last && unit >= high->begin) high = last;
  const auto after = std::upper_bound(low, high, unit,
                                      [](std::size_t u, const Stretch& s) { return u < s.begin; });
  last_found_ = static_cast<std::size_t>(after - first);
  if (after == first) return 0;
  const Stretch& before = *(after - 1);
  return before.before + (std::min<std::size_t>(unit, before.end) - before.begin);
}

std::string UnitShape::TextOf(std::size_t begin, std::size_t end) const {
  std::string text(2 * (end - begin), '\0');
  char* out = text.data();
  const char* pair = pairs_.data() + 2 * WideBefore(begin);
  for (std::size_t k = begin; k < end; ++k) {
    if (static_cast<unsigned char>(bytes_[k]) < 0x80) {
      *out++ = bytes_[k];
    } else {
      *out++ = *pair++;
      *out++ = *pair++;
    }
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace mlf
