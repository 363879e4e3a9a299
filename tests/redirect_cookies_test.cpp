#include <gtest/gtest.h>

#include "web/redirect_cookies.h"

namespace mlf {
namespace {

// A cookie's path matches the request's path itself and what lies below it at a "/".
TEST(MergedCookieLine, CookiePathsMatchOnSlashBoundaries) {
  struct Case {
    const char *cookiePath, *requestPath;
    bool sent;
  } cases[] = {
      {"/l", "/l", true},    {"/l", "/l/x", true}, {"/l", "/l2", false},
      {"/l/", "/l/x", true}, {"/l/", "/l", false}, {"/", "/anything", true},
  };
  for (const auto& c : cases) {
    std::vector<KeptCookie> kept;
    KeepCookies(kept, {std::string("127.0.0.1\tFALSE\t") + c.cookiePath + "\tFALSE\t0\tsid\t1"});
    EXPECT_EQ(MergedCookieLine("", kept, "127.0.0.1", c.requestPath, false), c.sent ? "sid=1" : "")
        << c.cookiePath << " for " << c.requestPath;
  }
}

}  // namespace
}  // namespace mlf
