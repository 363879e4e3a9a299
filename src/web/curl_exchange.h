// One request over libcurl's easy interface, with its redirect legs: what to send, and
// what came back or where it broke.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "web/http_transport.h"
#include "web/kept_cookies.h"

namespace mlf {

// Where an exchange broke: before our request was out, before the final response's
// headers were complete, or in its body.
enum class FailedStep { kNone, kSend, kReceive, kRead };

struct CurlExchange {
  using Clock = std::chrono::steady_clock;

  // What to send, set before the exchange runs.
  std::optional<std::string> proxy;  // "http://host:port"
  std::u16string host;
  int port = 0;
  bool secure = false;
  std::string verb;
  std::u16string objectName;
  std::string body;
  long connectMs = 60'000, sendMs = 30'000, receiveMs = 30'000;
  std::string user, password, proxyUser, proxyPassword;
  bool clientCookies = true, followRedirects = true;
  std::vector<std::pair<std::string, std::string>> headers;  // lower-case name, line
  std::string caFile;                                        // empty: the system's
  TransferWatcher watcher;                                   // may be empty

  // One leg as it runs, kept up to date by libcurl's callbacks.
  struct Leg {
    bool requestStarted = false, requestSent = false, headersDone = false;
    std::size_t bodyBytesToSend = 0, bodyBytesSent = 0, bodyBytesReceived = 0;
    long status = 0;
    std::u16string headerBlock;
    Clock::time_point lastActivity, sentAt, headersAt;
    bool timedOut = false, tooLarge = false;
    std::u16string proxyHeaderBlock;  // the proxy's answer to CONNECT, when tunnelling
  } leg;

  // The outcome.
  FailedStep failed = FailedStep::kNone;
  bool cancelled = false;  // the watcher ended it
  std::u16string rawHeaders;
  std::deque<std::string> chunks;       // the final response's body
  std::vector<KeptCookie> keptCookies;  // set by the servers on earlier legs
  std::u16string failureReason;
};

// Runs the exchange to its end: the final response, or the step where it broke.
void RunCurlExchange(CurlExchange& exchange);

}  // namespace mlf
