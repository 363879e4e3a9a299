// A text as a pattern that tells non-ASCII characters apart only by naming them sees it:
// each ASCII byte as itself, each two-byte character the pattern names as a byte of its
// own and every other two-byte character as the byte 0x80. A byte offset in the shape is
// then a UTF-16 offset in the text, and such a pattern, compiled for 8-bit subjects with
// its named characters written as their bytes (pattern/narrow_form.h), matches the shape
// where it matches the text's UTF-16, without the text ever being widened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mlf {

// The byte each two-byte character becomes.
struct ShapeBytes {
  // At [(lead - 0x80) * 256 + trail]; 0 for a character that cannot be shaped (anything
  // but the plain pairs of text/code_page.h).
  std::array<unsigned char, 128 * 256> of{};
  // The lead bytes whose well-formed pairs (trail 40..7E, 80..FE) do not all simply
  // become 0x80: a pair that is named or not plain, or no lead at all (80, FF). The
  // others need no look into the larger table.
  std::array<bool, 256> lookUp{};
};

// The shape bytes for a pattern that names the non-ASCII characters `named` (at most 127
// UTF-16 units): named[k] becomes 0x81 + k, every other plain character 0x80.
std::unique_ptr<const ShapeBytes> MakeShapeBytes(std::u16string_view named);

class UnitShape {
 public:
  // The shape of `text`; false, and no shape, when the text holds anything but ASCII and
  // characters `shapes` has a byte for: a four-byte character, bytes that read as "?", a
  // mark.
  bool Make(std::string_view text, const ShapeBytes& shapes);

  std::string_view Bytes() const { return std::string_view(bytes_).substr(0, size_); }
  // The text's bytes from UTF-16 offset `begin` to `end` (within Bytes()).
  std::string TextOf(std::size_t begin, std::size_t end) const;

 private:
  // The two-byte characters before UTF-16 offset `unit`.
  std::size_t WideBefore(std::size_t unit) const;

  // Only the first size_ bytes count: the storage is kept from text to text.
  std::string bytes_;
  std::size_t size_ = 0;
  std::string pairs_;  // the bytes of each two-byte character, in order
  // Each stretch of two-byte characters: its first unit, the unit after it, and the
  // two-byte characters before it.
  struct Stretch {
    std::uint32_t begin, end, before;
  };
  std::vector<Stretch> stretches_;
  mutable std::size_t last_found_ = 0;  // where the last search ended in stretches_
};

}  // namespace mlf
