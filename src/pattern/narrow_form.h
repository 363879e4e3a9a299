// A pattern's narrow form: the same engine pattern compiled for 8-bit subjects, run over
// a text's unit shape (text/unit_shape.h) instead of its UTF-16. It exists only for a
// pattern that tells non-ASCII characters apart by naming them and by nothing else, and
// its matches over the shape are then its matches over the UTF-16, offset for offset.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pattern/regex_engine.h"
#include "text/unit_shape.h"

namespace mlf {

// The 8-bit form of `enginePattern` over unit shapes: the pattern with each non-ASCII
// character it names outside a class written as its shape byte (0x81 + its place in
// `named`). None when the pattern could tell two shaped characters apart otherwise: a
// non-ASCII character in a class, a code point of 0x80 or more named by an escape, a
// backreference (which would compare two characters), a Unicode property or class (\p,
// \h, \v, \R, \X), a leading option that changes the engine's mode ("(*"), or more than
// 127 characters named. A form given is certain to match as the 16-bit pattern does;
// none may be over-careful.
struct NarrowPattern {
  std::string bytes;
  std::u16string named;  // the non-ASCII characters named, in the order of their bytes
};
std::optional<NarrowPattern> Narrow(std::u16string_view enginePattern);

class NarrowForm {
 public:
  // Null when the pattern has no narrow form or the engine will not take it. `options`
  // are the engine options of the 16-bit form.
  static std::unique_ptr<NarrowForm> Compile(std::u16string_view enginePattern,
                                             std::uint32_t options);
  ~NarrowForm();
  NarrowForm(const NarrowForm&) = delete;
  NarrowForm& operator=(const NarrowForm&) = delete;

  // The shape bytes of the characters this pattern names (text/unit_shape.h).
  const ShapeBytes& Shapes() const;
  // As RegexEngine::FindAll, over a unit shape made with Shapes(); offsets are UTF-16
  // units of the text.
  std::optional<MatchList> FindAll(std::string_view shape, bool global,
                                   const RunLimits& limits) const;

 private:
  struct Handles;
  explicit NarrowForm(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

}  // namespace mlf
