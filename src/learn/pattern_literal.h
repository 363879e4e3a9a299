// Text of a page as a literal of the program's pattern dialect (and of PCRE2, which reads
// the same escapes): the learner's patterns are made of what pages write.
#pragma once

#include <string>
#include <string_view>

namespace mlf {

// `raw` with every pattern character escaped and a run of blanks as \s+. With
// `anyValues`, an attribute's quoted value (but a class's) stands for any value: one
// record's address, title or time stamp says nothing of the next.
std::string PatternLiteral(std::string_view raw, bool anyValues = false);

}  // namespace mlf
