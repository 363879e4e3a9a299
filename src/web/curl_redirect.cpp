// The redirect step: whether a completed leg's redirect is followed, and where to.
#include "text/visible_text.h"
#include "web/curl_leg.h"
#include "web/http_address.h"

namespace mlf {

namespace {

constexpr int kMaxRedirects = 10;
// As much of a redirect's address as a failure reason repeats.
constexpr std::size_t kMaxShownLocationBytes = 200;

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

bool FollowRedirect(CURL* e, const CurlRequest& request, const CurlLeg& leg, LegTarget& target,
                    int hop, CurlOutcome& outcome) {
  if (!request.followRedirects || !IsRedirect(leg.status)) return false;
  char* location = nullptr;
  Curl().easyGetinfo(e, CURLINFO_REDIRECT_URL, &location);
  if (location == nullptr) return false;  // a 3xx without a Location is the result
  CrackedAddress next;
  if (!CrackHttpAddress(Utf8ToUtf16(location), next)) {
    outcome.failed = FailedStep::kReceive;
    outcome.failureReason =
        u"重定向到不支持的地址：" + Utf8ToUtf16(VisibleUtf8(location, kMaxShownLocationBytes));
    return false;
  }
  if (hop + 1 > kMaxRedirects) {
    outcome.failed = FailedStep::kReceive;
    outcome.failureReason = u"重定向次数过多";
    return false;
  }
  if (target.secure && !next.secure) return false;  // never from https to http: the 3xx stands
  if (leg.status == 303 || ((leg.status == 301 || leg.status == 302) && target.verb == "POST")) {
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

}  // namespace mlf
