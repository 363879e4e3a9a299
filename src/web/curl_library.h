// libcurl, bound by name at run time on first use, as a platform's HTTP client is: a run
// that makes no request loads neither it nor the thirty libraries it brings, and a
// system without it gets the "no HTTP client" failure instead of a program that does not
// start.
#pragma once

#include <curl/curl.h>

#include <string>

namespace mlf {

struct CurlLibrary {
  curl_version_info_data* (*versionInfo)(CURLversion);
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  const curl_easyoption* (*easyOptionById)(CURLoption);  // may be null
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  CURLM* (*multiInit)();
  CURLMcode (*multiAddHandle)(CURLM*, CURL*);
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
  CURLMcode (*multiPerform)(CURLM*, int*);
  CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multiInfoRead)(CURLM*, int*);
  CURLMcode (*multiCleanup)(CURLM*);
};

// libcurl 7.85.0, the first with CURLOPT_PROTOCOLS_STR, which keeps every redirect leg
// on http and https.
inline constexpr unsigned int kOldestUsableCurl = 0x075500;

// Why the libcurl `info` describes cannot serve as the program's HTTP client (too old,
// or without http), in the user's words (UTF-8); empty when it can.
std::string CurlUnfitness(const curl_version_info_data& info);

// Loaded and initialised once, on the first call; nullptr when libcurl cannot be had.
const CurlLibrary* LoadCurl();

}  // namespace mlf
