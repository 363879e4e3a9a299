// How a web request can fail, and the numbered message each failure shows.
#pragma once

#include "text/text.h"

namespace mlf {

// Each numbered failure's value is the number its message starts with.
enum class WebFailure : int {
  kCancelled = 0,  // the caller's watcher ended the exchange (the user cancelled)
  kClientUnavailable = 700,
  kBadAddress = 701,
  kSessionFailed = 702,
  kConnectionFailed = 703,
  kRequestFailed = 704,
  kTimeoutsFailed = 705,
  kCredentialsFailed = 707,
  kCookieOptionFailed = 708,
  kRedirectOptionFailed = 709,
  kHeadersFailed = 710,
  kSendFailed = 711,
  kNoResponse = 712,
  kReadFailed = 713,
};

// The message, in GBK ("711 发送请求失败!"; "请求已取消" for a cancelled one).
Text WebFailureMessage(WebFailure failure);

}  // namespace mlf
