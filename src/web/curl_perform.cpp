// One leg driven to its end by a poll loop of our own rather than inside libcurl, so that
// the watcher hears of it every 20 ms or so, whatever the server does, and can end it.
#include "web/curl_leg.h"

namespace mlf {

namespace {

constexpr int kPollMs = 20;

TransferProgress ProgressOf(const CurlLeg& leg, const LegTarget& target) {
  TransferProgress progress;
  progress.phase = leg.headersDone   ? TransferProgress::Phase::kReceiving
                   : leg.requestSent ? TransferProgress::Phase::kWaiting
                                     : TransferProgress::Phase::kConnecting;
  progress.host = HostPort(target.host, target.port);
  progress.bytesReceived = leg.bodyBytesReceived;
  return progress;
}

}  // namespace

// A leg the watcher ends is taken off the handle and its connection closed.
CURLcode PerformLeg(CURL* e, const CurlRequest& request, const CurlLeg& leg,
                    const LegTarget& target, bool& cancelled) {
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
    if (request.watcher && !request.watcher(ProgressOf(leg, target))) {
      cancelled = true;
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

}  // namespace mlf
