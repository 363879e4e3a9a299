// Result rows as the commands print them, written as they are read from the matcher:
// a table like the window's list, or JSON.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/output_buffer.h"

#include "scrape/one_site_search.h"
#include "scrape/result_extraction.h"

namespace mlf {

// A top-level JSON member before the rows: its key and its value already in JSON.
using JsonMember = std::pair<std::string, std::string>;

// `text` as a JSON string, UTF-8 as it is, controls, quotes and backslashes escaped.
std::string JsonString(std::string_view utf8);

// {members..., "rows": [{"name", "magnetLink", "fileCount", "size", "date"}, ...]},
// indented by two, texts in UTF-8; rows 1 to `rowCount` of the matcher's last run.
// Where the rows come from: entry `index` (1-based) of a page already read.
using RowSource = std::function<ResultRow(int index)>;

// The rows a site's search or a saved page gave.
RowSource RowsOf(const SiteAnswer& answer);

// The sites (ids) a row of a search over several sites came from.
using RowSites = std::function<const std::vector<std::string>&(int index)>;

// With `sites`, each row also has "sites": [ids...].
void WriteRowsJson(OutputBuffer& out, const std::vector<JsonMember>& members, const RowSource& rows,
                   int rowCount, const RowSites& sites = nullptr);

// The six columns of the window's list, two spaces apart: row number first, file count
// with 个文件, controls shown as escapes. A GBK text's byte count is its width on the terminal:
// ASCII takes one column, a two-byte character two.
// With `sites`, a seventh column 站点 lists them, comma-separated.
void WriteRowTable(OutputBuffer& out, const RowSource& rows, int rowCount,
                   const RowSites& sites = nullptr);

}  // namespace mlf
