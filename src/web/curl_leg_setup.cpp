// The handle's options, and each leg's address, method, body, credentials, header lines
// and cookies.
#include "web/curl_leg.h"

namespace mlf {

namespace {

// The path of a wire address, without its query.
std::string_view PathOf(std::string_view url) {
  std::size_t scheme = url.find("://");
  std::size_t slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (slash == std::string_view::npos) return "/";
  std::string_view path = url.substr(slash);
  return path.substr(0, path.find('?'));
}

// One Cookie line: the caller's items (to the first host only) with the cookies the
// servers set on earlier legs, as they apply to this one.
std::string LegCookieLine(const std::vector<KeptCookie>& kept, const LegTarget& target,
                          const std::string& callerLine) {
  if (kept.empty()) return callerLine;
  std::string merged = MergedCookieLine(callerLine, kept, Utf16ToUtf8(target.host),
                                        PathOf(target.url), target.secure);
  return merged.empty() ? std::string{} : "Cookie: " + merged;
}

}  // namespace

void ConfigureEasy(CurlOptions& set, const CurlRequest& request, CurlLeg& leg,
                   const Slist& proxyHeaders, char* errorBuffer) {
  set(CURLOPT_ERRORBUFFER, errorBuffer);
  set(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP09_ALLOWED, 0L);
  SetLegCallbacks(set, leg);
  set(CURLOPT_CONNECTTIMEOUT_MS, request.connectMs);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_PROXY, request.proxy ? request.proxy->c_str() : "");  // "" ignores *_proxy
  set(CURLOPT_PROXYHEADER, proxyHeaders.get());
  if (!request.proxyUser.empty()) {
    set(CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
    set(CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    set(CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
  }
  if (request.clientCookies) set(CURLOPT_COOKIEFILE, "");
  if (!request.caFile.empty()) set(CURLOPT_CAINFO, request.caFile.c_str());
}

Slist LegHeaders(const CurlRequest& request, const LegTarget& target,
                 const std::vector<KeptCookie>& kept) {
  Slist headers;
  bool has_accept = false, has_cookie = false;
  for (const auto& [name, line] : request.headers) {
    if (name == "cookie") {
      has_cookie = true;
      std::string cookie = LegCookieLine(kept, target, target.sameHost ? line : std::string{});
      if (!cookie.empty()) Append(headers, cookie);
      continue;
    }
    // The caller's credentials are for the first host alone.
    if (!target.sameHost && (name == "authorization" || name == "proxy-authorization")) continue;
    has_accept = has_accept || name == "accept";
    Append(headers, line);
  }
  if (!has_cookie) {
    std::string cookie = LegCookieLine(kept, target, {});
    if (!cookie.empty()) Append(headers, cookie);
  }
  Append(headers, "Expect:");
  if (!has_accept) Append(headers, "Accept:");  // curl's own "*/*" is not ours to send
  return headers;
}

void PrepareLeg(CurlOptions& set, const CurlRequest& request, const LegTarget& target,
                const Slist& headers, CurlLeg& leg) {
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_URL, target.url.c_str());
  const bool head = target.verb == "HEAD";
  set(CURLOPT_NOBODY, head ? 1L : 0L);
  if (head) {
    set(CURLOPT_CUSTOMREQUEST, nullptr);
  } else {
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_CUSTOMREQUEST, target.verb == "GET" ? nullptr : target.verb.c_str());
    if (target.verb != "GET" || !target.body.empty()) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(target.body.size()));
      set(CURLOPT_POSTFIELDS, target.body.data());
      if (target.verb == "GET") set(CURLOPT_CUSTOMREQUEST, "GET");
    }
  }
  if (target.sameHost && !request.user.empty()) {
    set(CURLOPT_USERNAME, request.user.c_str());
    set(CURLOPT_PASSWORD, request.password.c_str());
    set(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  } else {
    set(CURLOPT_USERNAME, nullptr);
    set(CURLOPT_PASSWORD, nullptr);
  }

  leg = CurlLeg{.sendMs = request.sendMs,
                .receiveMs = request.receiveMs,
                .bodyBytesToSend = head ? 0 : target.body.size()};
  leg.lastActivity = Clock::now();
}

// libcurl's engine would send the cookies in a Cookie line of its own beside the
// caller's.
void TakeOverCookies(CURL* e, const CurlRequest& request, std::vector<KeptCookie>& kept) {
  if (!request.clientCookies) return;
  curl_slist* list = nullptr;
  Curl().easyGetinfo(e, CURLINFO_COOKIELIST, &list);
  std::vector<std::string> lines;
  for (curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
  Curl().slistFreeAll(list);
  KeepCookies(kept, lines);
  Curl().easySetopt(e, CURLOPT_COOKIELIST, "ALL");
}

}  // namespace mlf
