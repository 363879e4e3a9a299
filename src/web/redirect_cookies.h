// The cookies servers set during one exchange (redirect legs), kept by us rather than by
// libcurl, so that each leg sends one Cookie line: the caller's items merged with the
// kept cookies that apply to the leg, each name once. What the caller's cookie text
// becomes after the exchange is cookie_text.h's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mlf {

struct KeptCookie {
  std::string domain;  // without a leading dot
  bool tailMatch = false;
  std::string path;
  bool secure = false;
  long long expires = 0;  // seconds since 1970; 0: for the session
  std::string name, value;
};

// Adds the cookies of libcurl's cookie list lines (Netscape format), a later cookie of
// the same name, domain and path replacing an earlier one.
void KeepCookies(std::vector<KeptCookie>& kept, const std::vector<std::string>& netscapeLines);

// The value of one Cookie line for a request to `host` and `path` (secure or not): the
// items of `callerLine` ("Cookie: a=1; b=2", or empty), then the kept cookies that apply;
// a kept cookie replaces a caller's item of its name. Empty when there is nothing to send.
std::string MergedCookieLine(std::string_view callerLine, const std::vector<KeptCookie>& kept,
                             std::string_view host, std::string_view path, bool secure);

}  // namespace mlf
