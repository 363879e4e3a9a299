// 全部站点 as the window keeps it between searches: the definitions searched at once,
// each through a client of its own, and the pages each site claimed on page 1, which
// decide the sites asked for a later page.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "config/site_files.h"
#include "scrape/several_sites_search.h"

namespace mlf {

class AllSitesSearch {
 public:
  AllSitesSearch(const SiteCatalog& catalog, TransportMaker makeTransport);

  // Offered with two definitions or more, when clients can be made for them.
  bool Offered() const;

  // The sites asked for `page`: every definition for page 1, else those that claimed it.
  std::vector<SiteToSearch> SitesFor(int page) const;

  // Searches `sites` at once (SearchSeveralSites).
  std::vector<SiteAnswer> Search(const std::vector<SiteToSearch>& sites,
                                 const SearchSettings& settings, const Text& keyword, int page,
                                 const SiteEnded& ended, const SitesWatcher& watcher) const;

  // Keeps what each site of page 1's `answers` claimed (a site that did not answer: none).
  void RememberClaims(const std::vector<SiteAnswer>& answers);
  // What they claimed together: the longest page list and the largest claim (finite,
  // else 0).
  int LongestPageList() const { return longest_page_list_; }
  double LargestClaim() const { return largest_claim_; }

 private:
  const SiteCatalog& catalog_;
  TransportMaker make_transport_;
  std::map<std::string, int> site_pages_;  // by id: the page list its page 1 claimed
  int longest_page_list_ = 0;
  double largest_claim_ = 0;
};

}  // namespace mlf
