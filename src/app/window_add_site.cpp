// 添加站点: a site learned from one of its result pages, written into the user's sites
// folder and chosen.
#include <QFileInfo>

#include <filesystem>

#include "app/add_site_dialog.h"
#include "app/qt_text.h"
#include "app/window_commands.h"
#include "config/chosen_site.h"
#include "config/definition_file.h"
#include "config/small_file.h"
#include "learn/site_learner.h"
#include "scrape/definition_reading.h"
#include "text/code_page.h"
#include "text/visible_text.h"

namespace mlf {

namespace {

QString Q(const std::string& utf8) {
  return ToQString(TextFromUtf8(utf8));
}

// What the learner could not learn, in the window's words.
std::string InWindowWords(const std::string& notLearned) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"no size found", "未找到大小"},
      {"no date found", "未找到日期"},
      {"no files found", "未找到文件数"},
      {"no pager: one page", "未找到分页：按一页算"},
      {"no words for an empty result", "未学到“没有结果”的说法"},
      {"no page number in the address: one page", "地址中没有页码：按一页算"},
      {"the page holds no magnet link", "页面上没有磁力链接"},
      {"an entry shows no name", "有条目没有名称"},
      {"no pattern made from what the entries have in common reads them all",
       "找不到能读出全部条目的规则"},
  };
  for (const auto& [english, chinese] : kWords) {
    if (notLearned == english) return chinese;
  }
  return notLearned;
}

// The report the dialog shows: counts, the first rows, what was not learned.
std::string Report(const LearnedSite& learned, const Text& page) {
  PatternMatcher matcher;
  const DefinitionReading read = ReadDefinitionPage(*learned.site, page, matcher, true);
  std::string report = "页面上有 " + std::to_string(learned.entries.size()) + " 个磁力链接，读出 " +
                       std::to_string(read.reading.rowCount) + " 条，共 " +
                       std::to_string(learned.pages.value_or(1)) + " 页。\n";
  for (int i = 1; i <= read.reading.rowCount && i <= 3; ++i) {
    const ResultRow row = DefinitionRowAt(matcher, i);
    report += VisibleUtf8(TextToUtf8(row.Name), 60) + "  " + VisibleUtf8(TextToUtf8(row.Size), 20) +
              "  " + VisibleUtf8(TextToUtf8(row.Date), 30) + "\n";
  }
  for (const std::string& note : learned.notes) report += VisibleUtf8(note, 200) + "\n";
  for (const std::string& missing : learned.notLearned) report += InWindowWords(missing) + "\n";
  return report + "按 Enter 保存。";
}

}  // namespace

void WindowCommands::AddSiteCommand() {
  if (searching_) return;
  if (add_site_ != nullptr) {
    add_site_->raise();
    add_site_->activateWindow();
    return;
  }
  add_site_ = new AddSiteDialog(&window_);
  add_site_->setAttribute(Qt::WA_DeleteOnClose);
  connect(add_site_, &AddSiteDialog::learnRequested, this, &WindowCommands::LearnFromDialog);
  connect(add_site_, &AddSiteDialog::saveRequested, this, &WindowCommands::SaveLearnedSite);
  learned_.reset();
  if (repair_) {
    add_site_->SetAddress(Q(repair_->address));
    add_site_->SetKeyword(Q(repair_->keyword));
  }
  add_site_->open();
  add_site_->activateWindow();  // the address box takes the keys at once
}

void WindowCommands::LearnFromDialog() {
  if (add_site_ == nullptr || searching_) return;
  const std::string address = TextToUtf8(FromQString(add_site_->Address()));
  const std::string keyword = TextToUtf8(FromQString(add_site_->Keyword()));
  if (address.empty()) {
    add_site_->ShowProblem(QStringLiteral("请填写结果页的地址"));
    return;
  }
  learned_.reset();
  SetSearching(true);
  add_site_->SetBusy(true);
  std::string problem;
  const Text page = FetchPageToLearn(address, settings_.search, transport_, problem);
  SetSearching(false);
  if (add_site_ == nullptr) return;  // closed while the page was on its way
  add_site_->SetBusy(false);
  if (page.empty()) {
    add_site_->ShowProblem(
        Q("无法读取结果页：" + (problem.empty() ? "页面是空的" : VisibleUtf8(problem, 500))));
    return;
  }
  LearnedSite learned = LearnSite(page, address, keyword);
  if (!learned.site) {
    add_site_->ShowProblem(
        Q("无法从这一页学会此站点：" + VisibleUtf8(InWindowWords(learned.problem), 500)));
    return;
  }
  // What the site says when it has nothing: a page for a keyword no site has.
  SetSearching(true);
  std::string empty_problem;
  const Text empty = FetchPageToLearn(
      TextToUtf8(DefinitionQueryAddress(*learned.site, TextFromUtf8(kKeywordWithoutResults), 1)),
      settings_.search, transport_, empty_problem);
  SetSearching(false);
  if (add_site_ == nullptr) return;
  if (empty.empty() || !LearnNoResults(*learned.site, page, empty)) {
    learned.notLearned.push_back("no words for an empty result");
  }
  const SiteDefinition* repaired = repair_ ? settings_.sites.Find(repair_->id) : nullptr;
  const std::string name = repaired != nullptr ? repaired->name : learned.site->name;
  add_site_->ShowLearned(Q(Report(learned, page)), Q(name));
  learned_ = learned.site;
  learned_from_ = address;
}

void WindowCommands::SaveLearnedSite() {
  if (add_site_ == nullptr || !learned_) return;
  if (settings_.siteFolders.empty()) {
    add_site_->ShowProblem(QStringLiteral("没有可写的站点文件夹（HOME 未设置）"));
    return;
  }
  SiteDefinition site = *learned_;
  if (const std::string name = TextToUtf8(FromQString(add_site_->Name())); !name.empty()) {
    site.name = name;
  }
  const std::string& folder = settings_.siteFolders.front();
  std::error_code error;
  // A repaired site keeps its id; a new one takes the first id no file has.
  std::string id = repair_ ? repair_->id : site.id;
  for (int n = 2; !repair_ && (std::filesystem::exists(folder + "/" + id + ".toml", error) ||
                               settings_.sites.Find(id) != nullptr);
       ++n) {
    id = site.id + "-" + std::to_string(n);
  }
  site.id = id;
  const std::string path = folder + "/" + id + ".toml";
  if (std::filesystem::exists(path, error)) {
    std::filesystem::rename(path, path + ".bak", error);
    if (error) {
      add_site_->ShowProblem(Q("无法保留旧文件 " + path + ".bak：" + error.message()));
      return;
    }
  }
  const std::string text = DefinitionFileText(site, LearnedComment(learned_from_));
  if (const std::string problem = WriteSmallFile(path, text); !problem.empty()) {
    add_site_->ShowProblem(Q("无法写入 " + path + "：" + problem));
    return;
  }
  settings_.sites = LoadSiteDefinitions(settings_.siteFolders);
  if (!settings_.chosenSiteFile.empty()) WriteChosenSite(settings_.chosenSiteFile, id);
  OfferSites(id);
  repair_.reset();
  learned_.reset();
  add_site_->accept();
  window_.SetStatusText(TextFromUtf8("已添加站点“" + site.name + "”（" + path + "），已选用"));
}

}  // namespace mlf
