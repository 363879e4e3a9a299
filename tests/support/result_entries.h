// Result entries in the layout the built-in entry pattern reads, for pages made up in
// tests (UTF-8; the site sends GBK).
#pragma once

#include <string>

namespace mlf::testing_support {

// One entry: the link's part before "&xl=", its name (the "dn" value) and file count.
inline std::string ResultEntryHtml(const std::string& link, const std::string& name,
                                   const std::string& files = "1") {
  return "<div><span>收录时间：<span class=\"prop_val\">2024-01-01</span></span>\n"
         "<span>大小：<span class=\"prop_val\">1 GB</span></span>\n"
         "<span>文件数：<span class=\"prop_val\">" +
         files + "</span></span> <a href=\"" + link + "&xl=1&dn=" + name + "\">\n<img></a></div>\n";
}

// `count` entries, numbered from 1.
inline std::string NumberedEntriesHtml(int count) {
  std::string page;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    page += ResultEntryHtml("magnet:?xt=urn:btih:" + n, "entry " + n, n);
  }
  return page;
}

}  // namespace mlf::testing_support
