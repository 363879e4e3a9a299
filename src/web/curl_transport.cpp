#include "web/curl_transport.h"

#include <algorithm>

#include "text/ascii.h"
#include "text/code_page.h"
#include "web/curl_exchange.h"
#include "web/curl_library.h"
#include "web/http_address.h"

namespace mlf {

struct CurlTransport::Session {
  std::u16string proxy;
};

struct CurlTransport::Connection {
  HttpHandle session;
  std::u16string host;
  int port;
};

struct CurlTransport::Request : CurlExchange {};

CurlTransport::CurlTransport(std::string caFile) : ca_file_(std::move(caFile)) {}
CurlTransport::~CurlTransport() = default;

bool CurlTransport::CheckClient() {
  const CurlLibrary* curl = LoadCurl();
  const curl_version_info_data* info = curl ? curl->versionInfo(CURLVERSION_NOW) : nullptr;
  client_problem_ = curl == nullptr   ? u"找不到 libcurl"
                    : info == nullptr ? u"libcurl 没有版本信息"
                                      : Utf8ToUtf16(CurlUnfitness(*info));
  return client_problem_.empty();
}

bool CurlTransport::CrackAddress(std::u16string_view url, CrackedAddress& parts) {
  return CrackHttpAddress(url, parts);
}

HttpHandle CurlTransport::OpenSession(std::u16string_view proxy) {
  HttpHandle handle = next_handle_++;
  sessions_[handle] = std::make_unique<Session>(Session{std::u16string(proxy)});
  return handle;
}

HttpHandle CurlTransport::Connect(HttpHandle session, std::u16string_view host, int port) {
  if (!sessions_.contains(session) || host.empty()) return 0;
  HttpHandle handle = next_handle_++;
  connections_[handle] =
      std::make_unique<Connection>(Connection{session, std::u16string(host), port});
  return handle;
}

HttpHandle CurlTransport::OpenRequest(HttpHandle connection, std::u16string_view verb,
                                      std::u16string_view objectName, bool secure) {
  auto found = connections_.find(connection);
  if (found == connections_.end()) return 0;
  auto request = std::make_unique<Request>();
  request->host = found->second->host;
  request->port = found->second->port;
  request->secure = secure;
  request->verb = Utf16ToUtf8(verb);
  request->objectName = objectName;
  request->caFile = ca_file_;
  request->watcher = watcher_;
  const std::u16string& proxy_list = sessions_[found->second->session]->proxy;
  if (!proxy_list.empty()) request->proxy = ProxyFor(proxy_list, secure);
  HttpHandle handle = next_handle_++;
  requests_[handle] = std::move(request);
  return handle;
}

CurlTransport::Request* CurlTransport::FindRequest(HttpHandle handle) {
  auto found = requests_.find(handle);
  return found == requests_.end() ? nullptr : found->second.get();
}

bool CurlTransport::SetTimeouts(HttpHandle request, int resolveMs, int connectMs, int sendMs,
                                int receiveMs) {
  Request* r = FindRequest(request);
  if (r == nullptr || resolveMs < 0 || connectMs < 0 || sendMs < 0 || receiveMs < 0) return false;
  // Resolving and connecting share one budget, the sum of the two.
  r->connectMs = static_cast<long>(resolveMs) + connectMs;
  r->sendMs = sendMs;
  r->receiveMs = receiveMs;
  return true;
}

bool CurlTransport::SetCredentials(HttpHandle request, AuthTarget target, std::u16string_view user,
                                   std::u16string_view password) {
  Request* r = FindRequest(request);
  if (r == nullptr || user.empty()) return false;
  // As the program's code page gives them.
  std::string u = FromUtf16(user).bytes(), p = FromUtf16(password).bytes();
  if (target == AuthTarget::kServer) {
    r->user = u, r->password = p;
  } else {
    r->proxyUser = u, r->proxyPassword = p;
  }
  return true;
}

bool CurlTransport::SetClientCookies(HttpHandle request, bool on) {
  Request* r = FindRequest(request);
  if (r == nullptr) return false;
  r->clientCookies = on;
  return true;
}

bool CurlTransport::DisableRedirects(HttpHandle request) {
  Request* r = FindRequest(request);
  if (r == nullptr) return false;
  r->followRedirects = false;
  return true;
}

bool CurlTransport::AddRequestHeaders(HttpHandle request, std::u16string_view headers) {
  Request* r = FindRequest(request);
  if (r == nullptr) return false;
  std::vector<std::pair<std::string, std::string>> added;
  std::size_t i = 0;
  while (i <= headers.size()) {
    std::size_t end = headers.find(u"\r\n", i);
    if (end == std::u16string_view::npos) end = headers.size();
    std::u16string_view line = headers.substr(i, end - i);
    i = end + 2;
    if (line.empty()) continue;
    std::size_t colon = line.find(u':');
    if (colon == 0 || colon == std::u16string_view::npos) return false;  // not a header line
    std::string bytes = FromUtf16(line).bytes();
    std::string name = AsciiLower(std::string_view(bytes).substr(0, bytes.find(':')));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    added.emplace_back(name, bytes);
  }
  for (auto& header : added) {
    auto same = std::find_if(r->headers.begin(), r->headers.end(),
                             [&](const auto& h) { return h.first == header.first; });
    if (same != r->headers.end()) {
      same->second = header.second;
    } else {
      r->headers.push_back(header);
    }
  }
  return true;
}

bool CurlTransport::Send(HttpHandle request, const ByteSet& body) {
  Request* r = FindRequest(request);
  if (r == nullptr) return false;
  r->body.assign(body.begin(), body.end());
  RunCurlExchange(*r);
  return r->failed != FailedStep::kSend;
}

bool CurlTransport::ReceiveResponse(HttpHandle request) {
  Request* r = FindRequest(request);
  return r != nullptr && r->failed != FailedStep::kSend && r->failed != FailedStep::kReceive;
}

bool CurlTransport::QueryDataAvailable(HttpHandle request, std::size_t& available) {
  Request* r = FindRequest(request);
  if (r == nullptr) return false;
  while (!r->chunks.empty() && r->chunks.front().empty()) r->chunks.pop_front();
  // After the bytes that came, a broken body still has "more" to read, and reading fails.
  available = !r->chunks.empty()               ? r->chunks.front().size()
              : r->failed == FailedStep::kRead ? 1
                                               : 0;
  return true;
}

bool CurlTransport::ReadData(HttpHandle request, std::uint8_t* buffer, std::size_t size,
                             std::size_t& read) {
  Request* r = FindRequest(request);
  read = 0;
  if (r == nullptr || r->chunks.empty()) return false;
  std::string& front = r->chunks.front();
  read = std::min(size, front.size());
  std::copy_n(front.data(), read, buffer);
  front.erase(0, read);
  if (front.empty()) r->chunks.pop_front();
  return true;
}

bool CurlTransport::QueryRawHeaders(HttpHandle request, std::u16string& headers) {
  Request* r = FindRequest(request);
  if (r == nullptr || r->rawHeaders.empty()) return false;
  headers = r->rawHeaders;
  return true;
}

void CurlTransport::SetTransferWatcher(TransferWatcher watcher) {
  watcher_ = std::move(watcher);
}

bool CurlTransport::Cancelled(HttpHandle request) {
  Request* r = FindRequest(request);
  return r != nullptr && r->cancelled;
}

std::u16string CurlTransport::FailureReason(HttpHandle request) {
  if (request == 0) return client_problem_;
  Request* r = FindRequest(request);
  return r != nullptr ? r->failureReason : std::u16string{};
}

void CurlTransport::Close(HttpHandle handle) {
  requests_.erase(handle);
  connections_.erase(handle);
  sessions_.erase(handle);
}

}  // namespace mlf
