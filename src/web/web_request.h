// One complete HTTP exchange: the page text of the response, the outputs filled on the
// way. Never throws, never shows anything: a failure is an empty result, a numbered
// message in outputs.statusText and the failure itself in outputs.failure.
#pragma once

#include "web/http_transport.h"
#include "web/request_records.h"
#include "web/web_failure.h"

namespace mlf {

// Over the given client; `options.cookies`, when supplied, receives the merged cookies.
Text WebRequest(RequestOptions& options, ResponseOutputs& outputs, HttpTransport& transport);
// Over libcurl.
Text WebRequest(RequestOptions& options, ResponseOutputs& outputs);

}  // namespace mlf
