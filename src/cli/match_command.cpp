// milianfang-cli match [options] PATTERN FILE: one pattern run over a file, every match
// with its groups (and their names, "(?<name>…)", as site definitions write them). For
// finding the new entry pattern when the site changes its layout.
#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/input_file.h"
#include "cli/json_output.h"
#include "cli/subcommands.h"
#include "pattern/pattern_matcher.h"
#include "text/code_page.h"
#include "text/visible_text.h"

namespace mlf {

namespace {

struct MatchArgs {
  bool caseSensitive = false, noMultiline = false, noGlobal = false, quotePlaceholders = false;
  bool positions = false, json = false;
  std::string pattern, file;
};

// A flag the user left out stays omitted, so that the matcher's own defaults apply.
std::optional<bool> GivenAs(bool given, bool value) {
  return given ? std::optional<bool>(value) : std::nullopt;
}

nlohmann::ordered_json PartJson(const Text& text, std::optional<int> position) {
  nlohmann::ordered_json part = {{"text", TextToUtf8(text)}};
  if (position) part["position"] = *position;
  return part;
}

int RunMatch(const MatchArgs& args) {
  std::string bytes;
  if (!ReadInputFile(args.file, bytes)) return kExitUsage;
  PatternMatcher matcher;
  bool created = matcher.Create(TextFromUtf8(args.pattern), Text::TakeBytes(std::move(bytes)),
                                {.caseSensitive = GivenAs(args.caseSensitive, true),
                                 .multiline = GivenAs(args.noMultiline, false),
                                 .global = GivenAs(args.noGlobal, false),
                                 .quotePlaceholders = GivenAs(args.quotePlaceholders, true),
                                 .namedGroups = true});
  const int count = matcher.MatchCount();
  const int groups = matcher.SubmatchCount();
  // Only the kept matches have texts; the rest are counted.
  const int shown = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(count), matcher.Budget().keptMatches));

  nlohmann::ordered_json matches = nlohmann::ordered_json::array();
  for (int i = 1; i <= shown; ++i) {
    int position = 0;
    int* wanted = args.positions ? &position : nullptr;
    Text text = matcher.MatchText(i, wanted);
    nlohmann::ordered_json match =
        PartJson(text, args.positions ? std::optional(position) : std::nullopt);
    match["groups"] = nlohmann::ordered_json::array();
    for (int g = 1; g <= groups; ++g) {
      Text group = matcher.SubmatchText(i, g, wanted);
      nlohmann::ordered_json part =
          PartJson(group, args.positions ? std::optional(position) : std::nullopt);
      if (std::string name = matcher.GroupName(g); !name.empty()) part["name"] = name;
      match["groups"].push_back(std::move(part));
    }
    matches.push_back(std::move(match));
  }

  if (args.json) {
    PrintJson(
        std::cout,
        {{"created", created}, {"count", count}, {"groupCount", groups}, {"matches", matches}});
    return kExitOk;
  }
  std::cout << (created ? ""
                : matcher.Stopped() == RunStop::kOutOfTime
                    ? "pattern gave up: the file is too complex for it\n"
                    : "pattern refused\n")
            << count << " match(es), " << groups << " group(s)\n";
  auto line = [&](const nlohmann::ordered_json& part, const std::string& label) {
    std::cout << label;
    if (part.contains("position")) std::cout << " @" << part["position"].get<int>();
    std::cout << ": " << VisibleUtf8(part["text"].get<std::string>()) << '\n';
  };
  for (std::size_t i = 0; i < matches.size(); ++i) {
    line(matches[i], "[" + std::to_string(i + 1) + "]");
    const auto& group_list = matches[i]["groups"];
    for (std::size_t g = 0; g < group_list.size(); ++g) {
      const auto& group = group_list[g];
      line(group, "  $" + std::to_string(g + 1) +
                      (group.contains("name") ? " " + group["name"].get<std::string>() : ""));
    }
  }
  return kExitOk;
}

}  // namespace

void AddMatchCommand(CLI::App& app, int& exitCode) {
  auto args = std::make_shared<MatchArgs>();
  CLI::App* cmd = app.add_subcommand("match", "Run one pattern over a file and list the matches");
  cmd->add_flag("--case-sensitive", args->caseSensitive, "Letter case counts");
  cmd->add_flag("--no-multiline", args->noMultiline, "^ and $ only at the start and end");
  cmd->add_flag("--no-global", args->noGlobal, "The first match only");
  cmd->add_flag("--quote-placeholders", args->quotePlaceholders, "#引号 stands for a double quote");
  cmd->add_flag("--positions", args->positions, "Byte offsets of matches and groups");
  cmd->add_flag("--json", args->json, "Print JSON");
  cmd->add_option("PATTERN", args->pattern, "The pattern")->required();
  cmd->add_option("FILE", args->file, "The subject file (GBK)")->required();
  cmd->callback([args, &exitCode] { exitCode = RunMatch(*args); });
}

}  // namespace mlf
