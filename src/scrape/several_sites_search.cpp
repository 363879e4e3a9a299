#include "scrape/several_sites_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "scrape/definition_reading.h"

namespace mlf {

namespace {

// How long the caller's thread waits for an answer before it asks its watcher again.
constexpr auto kWatchInterval = std::chrono::milliseconds(20);

// One site's whole search, on its own thread: the request, the page read, its rows.
SiteAnswer SearchOneSite(const SiteToSearch& site, const SearchSettings& settings,
                         const Text& keyword, int page, HttpTransport& transport) {
  const auto start = std::chrono::steady_clock::now();
  SiteAnswer answer{site.id, site.name, {}, {}, {}, {}};
  PatternMatcher matcher;
  ResultRow (*row_at)(const PatternMatcher&, int) = &ResultRowAt;
  if (site.definition == nullptr) {
    answer.outcome = RunSiteSearch({settings, keyword, page}, transport, matcher);
  } else {
    DefinitionSearchOutcome searched =
        RunDefinitionSearch(*site.definition, settings, keyword, page, transport, matcher);
    answer.outcome = std::move(searched.outcome);
    answer.refusal = std::move(searched.refusal);
    if (!answer.refusal.empty()) answer.outcome.reading.understood = false;
    row_at = &DefinitionRowAt;
  }
  answer.outcome.pageText = Text{};
  if (!answer.Cancelled()) {
    const int listed = std::min(answer.outcome.reading.rowCount, kMaxListedRows);
    answer.rows.reserve(static_cast<std::size_t>(std::max(listed, 0)));
    for (int i = 1; i <= listed; ++i) answer.rows.push_back(row_at(matcher, i));
  }
  answer.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return answer;
}

// The answers the sites' threads hand to the caller's thread.
class AnswerQueue {
 public:
  void Push(SiteAnswer answer) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
    }
    ready_.notify_one();
  }

  // The answers that came, after waiting up to `wait` for one.
  std::deque<SiteAnswer> Take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, wait, [this] { return !answers_.empty(); });
    std::deque<SiteAnswer> taken;
    taken.swap(answers_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<SiteAnswer> answers_;
};

}  // namespace

SiteEnding SiteAnswer::Ending() const {
  const ResponseOutputs& response = outcome.response;
  if (response.failure == WebFailure::kCancelled) return SiteEnding::kCancelled;
  if (response.failure) return SiteEnding::kFailed;
  if (response.httpStatus == 0) return SiteEnding::kNoResponseHeaders;
  if (response.httpStatus >= 400) return SiteEnding::kHttpError;
  if (!refusal.empty() || LayoutMayHaveChanged(outcome.reading, response.httpStatus))
    return SiteEnding::kLayoutAlarm;
  return SiteEnding::kRows;
}

std::vector<SiteAnswer> SearchSeveralSites(const std::vector<SiteToSearch>& sites,
                                           const SearchSettings& settings, const Text& keyword,
                                           int page, const TransportMaker& makeTransport,
                                           const SiteAnswered& answered,
                                           const SitesWatcher& watcher) {
  std::atomic<bool> cancelled{false};
  AnswerQueue queue;
  std::vector<std::unique_ptr<HttpTransport>> transports;
  std::vector<std::jthread> threads;
  for (const SiteToSearch& site : sites) {
    HttpTransport& transport = *transports.emplace_back(makeTransport());
    transport.SetTransferWatcher([&cancelled](const TransferProgress&) { return !cancelled; });
    threads.emplace_back([&, &site = site, &transport = transport] {
      queue.Push(SearchOneSite(site, settings, keyword, page, transport));
    });
  }
  std::vector<SiteAnswer> answers;
  while (answers.size() < sites.size()) {
    for (SiteAnswer& answer : queue.Take(kWatchInterval)) {
      answers.push_back(std::move(answer));
      if (answered) answered(answers.back());
    }
    if (answers.size() < sites.size() && watcher && !cancelled && !watcher()) cancelled = true;
  }
  return answers;
}

}  // namespace mlf
