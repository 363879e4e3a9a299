#include "text/unit_shape.h"

#include <gtest/gtest.h>

#include "support/test_text.h"

namespace mlf {
namespace {

TEST(UnitShape, EachTwoByteCharacterIsOneByteAndNamedOnesHaveTheirOwn) {
  // "收" is named (0x81); every other two-byte character is 0x80.
  const auto shapes = MakeShapeBytes(u"收");
  const Text text = G("<b>收录：电影</b> x");
  UnitShape shape;
  ASSERT_TRUE(shape.Make(text.view(), *shapes));
  EXPECT_EQ(shape.Bytes(), std::string("<b>\x81\x80\x80\x80\x80</b> x"));
  EXPECT_EQ(shape.Bytes().size(), ToUtf16(text.view()).size());
  // Any span of units gives the text's own bytes back.
  for (std::size_t b = 0; b <= shape.Bytes().size(); ++b) {
    for (std::size_t e = b; e <= shape.Bytes().size(); ++e) {
      ASSERT_EQ(shape.TextOf(b, e),
                FromUtf16(std::u16string_view(ToUtf16(text.view())).substr(b, e - b)).bytes())
          << b << ".." << e;
    }
  }
}

TEST(UnitShape, AnythingButAsciiAndPlainPairsHasNoShape) {
  const auto shapes = MakeShapeBytes(u"");
  UnitShape shape;
  struct Case {
    const char* name;
    Text text;
    bool shaped;
  };
  const Case cases[] = {
      {"empty", Text(), true},
      {"ASCII longer than a block", B(std::string(40, 'a') + "\xD6\xD0" + std::string(20, 'b')),
       true},
      {"a trail byte in ASCII's range", B("\x81\x40z"), true},
      {"a four-byte character", G("a〜b"), false},
      {"an emoji", G("😀"), false},
      {"a lone lead byte at the end", B(std::string(20, 'a') + "\xD6"), false},
      {"a lead byte before a digit", B("\x81\x30z"), false},
      {"the single byte 80", B("a\x80z"), false},
      {"a lead byte before 7F", B("\x81\x7Fz"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shape.Make(c.text.view(), *shapes), c.shaped) << c.name;
  }
  // A shape made after a longer one is only as long as its own text.
  ASSERT_TRUE(shape.Make("ab", *shapes));
  EXPECT_EQ(shape.Bytes(), "ab");
}

}  // namespace
}  // namespace mlf
