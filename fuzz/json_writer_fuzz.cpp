// The command-line tool's streaming JSON writer against nlohmann's serializer: the same
// document, byte for byte, for rows whose fields hold any text a page can give.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/row_output.h"
#include "fuzz_input.h"
#include "scrape/result_extraction.h"
#include "text/code_page.h"

using namespace mlf;

namespace {

// A field the entry pattern can read back: no line break, no '<', no '"'.
std::string FieldBytes(fuzz::FuzzInput& input) {
  std::string field(input.Part());
  std::erase_if(field, [](char c) { return c == '\n' || c == '\r' || c == '<' || c == '"'; });
  return field;
}

// What the writer printed for the rows of `matcher`.
std::string Written(const std::vector<JsonMember>& members, const PatternMatcher& matcher,
                    int rows) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  {
    OutputBuffer out(memory);
    WriteRowsJson(
        out, members, [&matcher](int index) { return ResultRowAt(matcher, index); }, rows);
  }
  std::fclose(memory);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int entries = input.Byte() % 4;
  const std::string member = TextToUtf8(input.TextPart());
  static const std::string date_label = TextFromUtf8("收录时间：<span class=\"prop_val\">").bytes(),
                           size_label =
                               TextFromUtf8("</span> 大小：<span class=\"prop_val\">").bytes(),
                           files_label =
                               TextFromUtf8("</span> 文件数：<span class=\"prop_val\">").bytes();
  std::string page;  // GBK, as a site sends it
  for (int i = 0; i < entries; ++i) {
    std::string date = FieldBytes(input), bytes = FieldBytes(input), files = FieldBytes(input);
    std::string link = FieldBytes(input), name = FieldBytes(input);
    page += date_label + date + size_label + bytes + files_label + files +
            "</span></span> <a href=\"" + link + "&xl=1&dn=" + name + "\"> <img>";
  }
  PatternMatcher matcher;
  const int rows = MatchResultRows(matcher, Text::FromBytes(page));

  nlohmann::ordered_json reference = {{"member", member},
                                      {"rows", nlohmann::ordered_json::array()}};
  for (int i = 1; i <= rows; ++i) {
    ResultRow row = ResultRowAt(matcher, i);
    reference["rows"].push_back({{"name", TextToUtf8(row.Name)},
                                 {"magnetLink", TextToUtf8(row.MagnetLink)},
                                 {"fileCount", TextToUtf8(row.FileCount)},
                                 {"size", TextToUtf8(row.Size)},
                                 {"date", TextToUtf8(row.Date)}});
  }
  const std::string written = Written({{"member", JsonString(member)}}, matcher, rows);
  fuzz::Check(written == reference.dump(2) + "\n",
              "the writer's JSON is nlohmann's, byte for byte");
  return 0;
}
