#include "web/curl_exchange.h"

#include <cerrno>
#include <memory>

#include "text/ascii.h"
#include "text/code_page.h"
#include "text/visible_text.h"
#include "web/curl_library.h"
#include "web/http_address.h"
#include "web/http_transport.h"
#include "web/kept_cookies.h"

namespace mlf {

namespace {

using Clock = CurlExchange::Clock;

// Only reached once the library is loaded.
const CurlLibrary& Curl() {
  return *LoadCurl();
}

constexpr int kMaxRedirects = 10;
// As much of a redirect's address as a failure reason repeats.
constexpr std::size_t kMaxShownLocationBytes = 200;
// A body larger than this is no page the program can use; reading stops there, with
// the bytes so far kept, rather than letting a server fill the memory.
constexpr std::size_t kMaxBodyBytes = 256u << 20;
// However slowly it trickles in, the body must be complete within this many receive
// time-outs after the headers.
constexpr int kBodyTimeouts = 10;

struct SlistDeleter {
  void operator()(curl_slist* list) const { Curl().slistFreeAll(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(Slist& list, const std::string& line) {
  curl_slist* grown = Curl().slistAppend(list.get(), line.c_str());
  if (grown != nullptr) {
    (void)list.release();
    list.reset(grown);
  }
}

// Sets a handle's options and keeps the first one libcurl refused, so that no request
// goes out with an option silently missing.
class CurlOptions {
 public:
  explicit CurlOptions(CURL* easy) : easy_(easy) {}
  template <typename Value>
  void operator()(CURLoption option, Value value) {
    CURLcode code = Curl().easySetopt(easy_, option, value);
    if (code == CURLE_OK || !refused_.empty()) return;
    const curl_easyoption* known =
        Curl().easyOptionById != nullptr ? Curl().easyOptionById(option) : nullptr;
    refused_ = u"libcurl 不接受选项 " +
               Utf8ToUtf16(known != nullptr ? known->name : std::to_string(option)) + u"：" +
               Utf8ToUtf16(Curl().easyStrerror(code));
  }
  // Empty while every option was taken.
  const std::u16string& refused() const { return refused_; }

 private:
  CURL* easy_;
  std::u16string refused_;
};

struct EasyDeleter {
  void operator()(CURL* easy) const { Curl().easyCleanup(easy); }
};

// Where the current leg goes and what it carries; a redirect changes it.
struct LegTarget {
  std::string verb, body, url;
  bool secure;
  std::u16string host;
  int port;
  bool sameHost = true;  // still the first host: credentials and the caller's cookies go along
};

void Touch(CurlExchange::Leg& leg) {
  leg.lastActivity = Clock::now();
}

void MarkSentWhenComplete(CurlExchange::Leg& leg) {
  if (!leg.requestSent && leg.requestStarted && leg.bodyBytesSent >= leg.bodyBytesToSend) {
    leg.requestSent = true;
    leg.sentAt = Clock::now();
  }
}

// Adds a header line to a block: a status line starts it afresh, every line ends in CR LF.
// Header bytes are read as the program's code page, so GBK values come back unchanged.
void AddHeaderLine(std::u16string& block, std::string_view line) {
  line = WithoutLineEnd(line);
  if (line.substr(0, 5) == "HTTP/") block.clear();
  block += ToUtf16(line);
  block += u"\r\n";
}

// Tells when our request is out. A CONNECT written to a proxy to open a tunnel is not
// our request: until ours is written the exchange has not reached the server, and the
// proxy's answer to the CONNECT is kept, in case it is the only answer there is.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  CurlExchange::Leg& leg = static_cast<CurlExchange*>(user)->leg;
  std::string_view text(data, size);
  if (type == CURLINFO_HEADER_OUT) {
    if (text.starts_with("CONNECT ")) return 0;
    leg.requestStarted = true;
    Touch(leg);
  } else if (type == CURLINFO_HEADER_IN && !leg.requestStarted) {
    AddHeaderLine(leg.proxyHeaderBlock, text);
  } else if (type == CURLINFO_DATA_OUT) {
    leg.bodyBytesSent += size;
    Touch(leg);
  }
  if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) MarkSentWhenComplete(leg);
  return 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  CurlExchange::Leg& leg = static_cast<CurlExchange*>(user)->leg;
  std::string_view line(data, size * count);
  Touch(leg);
  if (leg.headersDone) return line.size();  // trailers
  line = WithoutLineEnd(line);
  if (line.substr(0, 5) == "HTTP/") {
    std::size_t blank = line.find(' ');
    leg.status = blank == std::string_view::npos
                     ? 0
                     : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
  }
  AddHeaderLine(leg.headerBlock, line);  // an interim 1xx block gives way to the next one
  if (line.empty() && (leg.status < 100 || leg.status >= 200)) {
    leg.headersDone = true;
    leg.headersAt = Clock::now();
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& x = *static_cast<CurlExchange*>(user);
  Touch(x.leg);
  x.leg.bodyBytesReceived += size * count;
  if (x.leg.bodyBytesReceived > kMaxBodyBytes) {
    x.leg.tooLarge = true;
    return 0;  // ends the transfer as a failed read
  }
  x.chunks.emplace_back(data, size * count);
  return size * count;
}

// The send and receive time-outs: no byte in either direction for that long. (A transfer
// speed limit would miss a stall that follows a burst.) And deadlines that a server
// trickling a byte at a time cannot stretch: the headers within one receive time-out
// of the request, the body within ten.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& x = *static_cast<CurlExchange*>(user);
  CurlExchange::Leg& leg = x.leg;
  if (!leg.requestStarted) return 0;  // resolving and connecting have a budget of their own
  auto now = Clock::now();
  const auto receive = std::chrono::milliseconds(x.receiveMs);
  long idle_limit_ms = leg.requestSent ? x.receiveMs : x.sendMs;
  leg.timedOut = now - leg.lastActivity > std::chrono::milliseconds(idle_limit_ms) ||
                 (leg.requestSent && !leg.headersDone && now - leg.sentAt > receive) ||
                 (leg.headersDone && now - leg.headersAt > kBodyTimeouts * receive);
  return leg.timedOut ? 1 : 0;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::u16string HostPort(std::u16string_view host, int port) {
  return std::u16string(host) + u":" + Utf8ToUtf16(std::to_string(port));
}

TransferProgress ProgressOf(const CurlExchange& x, const LegTarget& target) {
  TransferProgress progress;
  progress.phase = x.leg.headersDone   ? TransferProgress::Phase::kReceiving
                   : x.leg.requestSent ? TransferProgress::Phase::kWaiting
                                       : TransferProgress::Phase::kConnecting;
  progress.host = HostPort(target.host, target.port);
  progress.bytesReceived = x.leg.bodyBytesReceived;
  return progress;
}

// One leg to its end, driven here rather than inside libcurl, so that the watcher hears
// of it every 20 ms or so, whatever the server does, and can end it: the transfer is
// taken off the handle and its connection closed.
CURLcode PerformLeg(CURL* e, CurlExchange& x, const LegTarget& target) {
  constexpr int kPollMs = 20;
  struct MultiDeleter {
    void operator()(CURLM* multi) const { Curl().multiCleanup(multi); }
  };
  std::unique_ptr<CURLM, MultiDeleter> multi(Curl().multiInit());
  if (!multi || Curl().multiAddHandle(multi.get(), e) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (Curl().multiPerform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) break;
    if (x.watcher && !x.watcher(ProgressOf(x, target))) {
      x.cancelled = true;
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    Curl().multiPoll(multi.get(), nullptr, 0, kPollMs, nullptr);
  }
  if (running == 0) {
    int queued = 0;
    while (CURLMsg* message = Curl().multiInfoRead(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == e) result = message->data.result;
    }
  }
  Curl().multiRemoveHandle(multi.get(), e);
  return result;
}

// What stays the same on every leg.
void ConfigureEasy(CurlOptions& set, CurlExchange& x, const Slist& proxyHeaders,
                   char* errorBuffer) {
  set(CURLOPT_ERRORBUFFER, errorBuffer);
  set(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP09_ALLOWED, 0L);
  set(CURLOPT_VERBOSE, 1L);  // feeds OnDebug, which tells when the request is out
  set(CURLOPT_DEBUGFUNCTION, OnDebug);
  set(CURLOPT_DEBUGDATA, &x);
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, &x);
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, &x);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, OnProgress);
  set(CURLOPT_XFERINFODATA, &x);
  set(CURLOPT_CONNECTTIMEOUT_MS, x.connectMs);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_PROXY, x.proxy ? x.proxy->c_str() : "");  // "" ignores *_proxy
  set(CURLOPT_PROXYHEADER, proxyHeaders.get());
  if (!x.proxyUser.empty()) {
    set(CURLOPT_PROXYUSERNAME, x.proxyUser.c_str());
    set(CURLOPT_PROXYPASSWORD, x.proxyPassword.c_str());
    set(CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
  }
  if (x.clientCookies) set(CURLOPT_COOKIEFILE, "");
  if (!x.caFile.empty()) set(CURLOPT_CAINFO, x.caFile.c_str());
}

// The caller's header lines for this leg, with curl's own Expect and Accept taken out.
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
std::string LegCookieLine(const CurlExchange& x, const LegTarget& target,
                          const std::string& callerLine) {
  if (x.keptCookies.empty()) return callerLine;
  std::string merged = MergedCookieLine(callerLine, x.keptCookies, Utf16ToUtf8(target.host),
                                        PathOf(target.url), target.secure);
  return merged.empty() ? std::string{} : "Cookie: " + merged;
}

Slist LegHeaders(const CurlExchange& x, const LegTarget& target) {
  Slist headers;
  bool has_accept = false, has_cookie = false;
  for (const auto& [name, line] : x.headers) {
    if (name == "cookie") {
      has_cookie = true;
      std::string cookie = LegCookieLine(x, target, target.sameHost ? line : std::string{});
      if (!cookie.empty()) Append(headers, cookie);
      continue;
    }
    // The caller's credentials are for the first host alone.
    if (!target.sameHost && (name == "authorization" || name == "proxy-authorization")) continue;
    has_accept = has_accept || name == "accept";
    Append(headers, line);
  }
  if (!has_cookie) {
    std::string cookie = LegCookieLine(x, target, {});
    if (!cookie.empty()) Append(headers, cookie);
  }
  Append(headers, "Expect:");
  if (!has_accept) Append(headers, "Accept:");  // curl's own "*/*" is not ours to send
  return headers;
}

// Address, method, body and credentials of this leg; the leg's record starts afresh.
void PrepareLeg(CurlOptions& set, CurlExchange& x, const LegTarget& target, const Slist& headers) {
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
  if (target.sameHost && !x.user.empty()) {
    set(CURLOPT_USERNAME, x.user.c_str());
    set(CURLOPT_PASSWORD, x.password.c_str());
    set(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  } else {
    set(CURLOPT_USERNAME, nullptr);
    set(CURLOPT_PASSWORD, nullptr);
  }

  x.leg = CurlExchange::Leg{};
  x.leg.bodyBytesToSend = head ? 0 : target.body.size();
  Touch(x.leg);
  x.chunks.clear();
}

// Whether the proxy answered our CONNECT with a refusal (a 407, say), so that the
// request never went out.
bool ProxyRefusedTheTunnel(CURL* e, const CurlExchange& x) {
  long connect_code = 0;
  Curl().easyGetinfo(e, CURLINFO_HTTP_CONNECTCODE, &connect_code);
  return !x.leg.requestStarted && (connect_code < 200 || connect_code > 299) && connect_code != 0 &&
         !x.leg.proxyHeaderBlock.empty();
}

// Where a leg broke: before the request was out (a later leg counts as waiting for the
// response, as the first leg's request was sent), before the headers were complete, or
// in the body, whose bytes so far are kept.
FailedStep ClassifyFailure(const CurlExchange::Leg& leg, int hop) {
  if (!leg.requestSent && hop == 0) return FailedStep::kSend;
  if (!leg.headersDone) return FailedStep::kReceive;
  return FailedStep::kRead;
}

// A short reason in the user's words for the failures people meet; libcurl's own
// message for the rest.
std::u16string FailureReason(CURL* e, CURLcode result, const CurlExchange& x,
                             const LegTarget& target, const char* errorBuffer) {
  std::u16string where = x.proxy ? Utf8ToUtf16(x.proxy->substr(x.proxy->find("//") + 2))
                                 : HostPort(target.host, target.port);
  long os_error = 0;
  Curl().easyGetinfo(e, CURLINFO_OS_ERRNO, &os_error);
  if (x.cancelled) return u"已取消";
  if (x.leg.timedOut || result == CURLE_OPERATION_TIMEDOUT) return u"超时：" + where;
  if (x.leg.tooLarge) return u"页面超过 256 MiB";
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return u"无法解析主机：" + target.host;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return u"无法解析代理：" + where;
    case CURLE_COULDNT_CONNECT:
      if (os_error == ECONNREFUSED) return u"连接被拒绝：" + where;
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
      return u"证书不受信任：" + target.host;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      if (os_error == ECONNRESET) return u"连接被重置：" + where;
      break;
    default:
      break;
  }
  return Utf8ToUtf16(*errorBuffer != '\0' ? errorBuffer : Curl().easyStrerror(result));
}

// The cookies libcurl's engine took in on this leg become ours, and the engine is
// emptied: it would send them in a Cookie line of its own beside the caller's.
void TakeOverCookies(CURL* e, CurlExchange& x) {
  if (!x.clientCookies) return;
  curl_slist* list = nullptr;
  Curl().easyGetinfo(e, CURLINFO_COOKIELIST, &list);
  std::vector<std::string> lines;
  for (curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
  Curl().slistFreeAll(list);
  KeepCookies(x.keptCookies, lines);
  Curl().easySetopt(e, CURLOPT_COOKIELIST, "ALL");
}

// After a completed leg: whether a redirect is followed, and where to. A redirect that
// cannot be followed (another scheme, one too many) fails the exchange as no response.
bool FollowRedirect(CURL* e, CurlExchange& x, LegTarget& target, int hop) {
  if (!x.followRedirects || !IsRedirect(x.leg.status)) return false;
  char* location = nullptr;
  Curl().easyGetinfo(e, CURLINFO_REDIRECT_URL, &location);
  if (location == nullptr) return false;  // a 3xx without a Location is the result
  CrackedAddress next;
  if (!CrackHttpAddress(Utf8ToUtf16(location), next)) {
    x.failed = FailedStep::kReceive;
    x.failureReason =
        u"重定向到不支持的地址：" + Utf8ToUtf16(VisibleUtf8(location, kMaxShownLocationBytes));
    return false;
  }
  if (hop + 1 > kMaxRedirects) {
    x.failed = FailedStep::kReceive;
    x.failureReason = u"重定向次数过多";
    return false;
  }
  if (target.secure && !next.secure) return false;  // never from https to http: the 3xx stands
  const long status = x.leg.status;
  if (status == 303 || ((status == 301 || status == 302) && target.verb == "POST")) {
    if (target.verb != "HEAD") target.verb = "GET";
    target.body.clear();
  }
  target.sameHost = target.sameHost && next.host == target.host && next.port == target.port &&
                    next.secure == target.secure;
  target.secure = next.secure;
  target.host = next.host;
  target.port = next.port;
  target.url = WireAddress(target.secure, target.host, target.port,
                           next.path.empty() ? u"/" + next.extra : next.path + next.extra);
  return true;
}

}  // namespace

void RunCurlExchange(CurlExchange& x) {
  if (LoadCurl() == nullptr) {
    x.failed = FailedStep::kSend;
    x.failureReason = u"找不到 libcurl";
    return;
  }
  std::unique_ptr<CURL, EasyDeleter> easy(Curl().easyInit());
  if (!easy) {
    x.failed = FailedStep::kSend;
    x.failureReason = u"libcurl 无法初始化";
    return;
  }
  CURL* e = easy.get();
  char error_buffer[CURL_ERROR_SIZE] = "";
  Slist proxy_headers;
  Append(proxy_headers, "Proxy-Connection:");
  CurlOptions set(e);
  ConfigureEasy(set, x, proxy_headers, error_buffer);

  LegTarget target{.verb = x.verb,
                   .body = x.body,
                   .url = WireAddress(x.secure, x.host, x.port, x.objectName),
                   .secure = x.secure,
                   .host = x.host,
                   .port = x.port};
  for (int hop = 0;; ++hop) {
    Slist headers = LegHeaders(x, target);
    PrepareLeg(set, x, target, headers);
    if (!set.refused().empty()) {
      x.failed = hop == 0 ? FailedStep::kSend : FailedStep::kReceive;
      x.failureReason = set.refused();
      return;
    }
    error_buffer[0] = '\0';
    CURLcode result = PerformLeg(e, x, target);
    if (result != CURLE_OK && ProxyRefusedTheTunnel(e, x)) {
      // The exchange with the proxy completed: its answer is the response.
      x.rawHeaders = x.leg.proxyHeaderBlock;
      x.chunks.clear();
      return;
    }
    if (result != CURLE_OK) {
      x.failed = ClassifyFailure(x.leg, hop);
      if (x.failed == FailedStep::kRead) x.rawHeaders = x.leg.headerBlock;
      x.failureReason = FailureReason(e, result, x, target, error_buffer);
      return;
    }
    x.rawHeaders = x.leg.headerBlock;
    if (!FollowRedirect(e, x, target, hop)) return;
    TakeOverCookies(e, x);
  }
}

}  // namespace mlf
