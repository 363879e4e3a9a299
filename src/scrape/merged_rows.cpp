#include "scrape/merged_rows.h"

#include <algorithm>

#include "scrape/magnet_link.h"

namespace mlf {

MergedRows::Added MergedRows::Add(const ResultRow& row, const std::string& site) {
  std::optional<std::string> hash = InfoHashOf(row.MagnetLink);
  if (hash) {
    auto found = by_hash_.find(*hash);
    if (found != by_hash_.end()) {
      std::vector<std::string>& sites = rows_[found->second].sites;
      if (std::find(sites.begin(), sites.end(), site) == sites.end()) sites.push_back(site);
      return {found->second, false};
    }
  }
  if (rows_.size() >= max_rows_) {
    ++dropped_;
    return {};
  }
  if (hash) by_hash_.emplace(*hash, rows_.size());
  // A row without an infohash is never merged: nothing says it is the same torrent.
  rows_.push_back({row, {site}});
  return {rows_.size() - 1, true};
}

}  // namespace mlf
