#include "engine/curl_backend.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/local_file_reader.h"
#include "engine/web_url.h"

namespace Engine {

namespace {

constexpr long kMaxRedirects = 32;
// New connections that have no answer yet, at most, over all hosts. A server with a small listen queue (a
// plain HTTP/1.0 one opens a connection per file) drops the connects of a burst, and their clients wait out
// the kernel's one-second retry; a transfer that reuses a kept-alive connection does not count.
constexpr int kMaxOpening = 4;
// Longest a body is reserved ahead from its announced length; a larger one grows as it arrives.
constexpr curl_off_t kMaxReserveBytes = curl_off_t{1} << 30;

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using SteadyTime = std::chrono::steady_clock::time_point;

// One network transfer in the worker's hands.
struct Active {
  std::shared_ptr<WebTransfer> transfer;
  CURL* easy = nullptr;
  std::vector<uint8_t> body;
  std::FILE* file = nullptr;  // the request's body file, when it has one
  uint64_t received = 0;
  // Why the body was refused while it arrived (too long, the file failed); empty while it is fine.
  std::string bodyError;
  bool fileFailed = false;  // bodyError is the body file's
  char error[CURL_ERROR_SIZE] = {};
  // Counted among the opening connections until its first answer (or its end).
  bool opening = true;
  int* openingCount = nullptr;
  void Opened() {
    if (!opening) return;
    opening = false;
    --*openingCount;
  }
  // Stall watch: the window starts again each time enough bytes for a whole window have arrived.
  SteadyTime windowStart;
  uint64_t windowBytes = 0;

  bool WatchesStalls() const { return transfer->Options().stallSeconds > 0; }
  uint64_t BytesPerWindow() const {
    const WebRequestOptions& options = transfer->Options();
    return static_cast<uint64_t>(std::max(1, options.stallBytesPerSecond)) *
           static_cast<uint64_t>(options.stallSeconds);
  }
  void NoteBytes() {
    if (WatchesStalls() && received - windowBytes >= BytesPerWindow()) {
      windowStart = std::chrono::steady_clock::now();
      windowBytes = received;
    }
  }
  bool Stalled(SteadyTime now) const {
    return WatchesStalls() && now - windowStart >= std::chrono::seconds(transfer->Options().stallSeconds);
  }

  int64_t Expected() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
  }
  // Closes the body file; false when the close failed (the error is kept).
  bool CloseFile() {
    if (file == nullptr) return true;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed && bodyError.empty()) {
      bodyError = "cannot write the body to \"" + transfer->Options().bodyFile + "\"";
      fileFailed = true;
    }
    return closed;
  }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* active = static_cast<Active*>(user);
  const size_t bytes = size * count;
  const int64_t limit = active->transfer->Options().maxBodyBytes;
  const int64_t expected = active->Expected();
  // A body longer than allowed is cut off at once, whatever the server announced.
  if (limit >= 0 && (expected > limit || active->received + bytes > static_cast<uint64_t>(limit))) {
    active->bodyError = BodyTooLongError(limit);
    return CURL_WRITEFUNC_ERROR;
  }
  if (active->file != nullptr) {
    if (std::fwrite(data, 1, bytes, active->file) != bytes) {
      active->bodyError =
          "cannot write the body to \"" + active->transfer->Options().bodyFile + "\": " + std::strerror(errno);
      active->fileFailed = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } else {
    if (active->body.empty() && expected > 0 && expected <= kMaxReserveBytes)
      active->body.reserve(static_cast<size_t>(expected));
    active->body.insert(active->body.end(), data, data + bytes);
  }
  active->received += bytes;
  active->NoteBytes();
  active->transfer->ReportProgress(active->received, expected);
  return active->transfer->AbortRequested() ? CURL_WRITEFUNC_ERROR : bytes;
}

// The connection is there: a reused one is answered already, as far as pacing goes.
int OnConnected(void* user, char*, char*, int, int) {
  auto* active = static_cast<Active*>(user);
  long made = 0;
  if (curl_easy_getinfo(active->easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK && made == 0) active->Opened();
  return CURL_PREREQFUNC_OK;
}

size_t OnHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Active*>(user)->Opened();
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* active = static_cast<Active*>(user);
  active->transfer->ReportProgress(active->received, active->Expected());
  return active->transfer->AbortRequested() ? 1 : 0;
}

// Configures the easy handle; false when libcurl refuses an option (its text is in active.error).
bool Configure(Active& active) {
  CURL* easy = active.easy;
  const WebRequestOptions& options = active.transfer->Options();
  auto ok = [&](CURLcode code) {
    if (code != CURLE_OK && active.error[0] == '\0')
      std::snprintf(active.error, sizeof active.error, "%s", curl_easy_strerror(code));
    return code == CURLE_OK;
  };
  bool fine =
      ok(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.error)) &&
      ok(curl_easy_setopt(easy, CURLOPT_URL, active.transfer->Url().c_str())) &&
      ok(curl_easy_setopt(easy, CURLOPT_PRIVATE, &active)) && ok(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L)) &&
      ok(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https")) &&
      ok(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https")) &&
      ok(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L)) &&
      ok(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects)) &&
      ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L)) &&
      ok(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L)) &&
      ok(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody)) &&
      ok(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active)) &&
      ok(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader)) &&
      ok(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &active)) &&
      ok(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnConnected)) &&
      ok(curl_easy_setopt(easy, CURLOPT_PREREQDATA, &active)) && ok(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L)) &&
      ok(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress)) &&
      ok(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &active));
  if (fine && !options.caFile.empty()) fine = ok(curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str()));
  if (fine && options.deadlineSeconds > 0)
    fine = ok(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(options.deadlineSeconds * 1000))));
  return fine;
}

std::string StallError(const WebRequestOptions& options) {
  return "Operation too slow: fewer than " + std::to_string(std::max(1, options.stallBytesPerSecond)) +
         " bytes per second arrived for " + std::to_string(options.stallSeconds) + " s";
}

WebResult ResultOf(Active& active, CURLcode code) {
  WebResult result;
  curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
  active.CloseFile();
  if (!active.bodyError.empty()) {
    result.error = active.bodyError;
    result.bodyFileFailed = active.fileFailed;
    return result;
  }
  if (code != CURLE_OK) {
    result.error = active.error[0] != '\0' ? std::string(active.error) : std::string(curl_easy_strerror(code));
    return result;
  }
  if (result.responseCode >= 400) result.error = HttpStatusError(result.responseCode);
  result.bytes = std::move(active.body);
  result.bodyInFile = !active.transfer->Options().bodyFile.empty();
  return result;
}

}  // namespace

struct CurlBackend::Impl {
  LocalFileReader files;

  std::mutex mutex;  // guards the fields below
  // libcurl and the worker start with the first network transfer: local files need neither.
  CURLM* multi = nullptr;
  std::thread worker;
  bool networkTried = false;
  std::vector<std::shared_ptr<WebTransfer>> incoming;
  std::vector<uint64_t> aborted;
  bool stopping = false;

  // Under the mutex: the multi handle and its worker, started on the first call; false when they cannot be.
  bool StartNetwork();
  // Stops the worker and the file reader; idempotent.
  void Stop();
  // Backends whose worker runs. At exit the workers stop before the TLS library's own clean-up, which
  // libcurl's global set-up registers just before StopAllAtExit is registered.
  static std::mutex startedMutex;
  static std::vector<Impl*> started;
  static void StopAllAtExit();

  // Worker thread only.
  std::unordered_map<uint64_t, std::unique_ptr<Active>> active;
  std::deque<std::shared_ptr<WebTransfer>> waiting;  // for a free opening slot, in the order started
  int opening = 0;

  void Run();
  void Begin(std::shared_ptr<WebTransfer> transfer);
  // Begins waiting transfers while opening slots are free; true when any began.
  bool BeginWaiting();
  // A waiting transfer ends as aborted; false when it is not waiting.
  bool AbortWaiting(uint64_t id);
  enum class Ending { Done, Aborted, Stalled };
  void End(uint64_t id, CURLcode code, Ending ending);
  // Ends the transfers that stalled; true when some transfer is still watched for stalls.
  bool EndStalled();
};

void CurlBackend::Impl::Begin(std::shared_ptr<WebTransfer> transfer) {
  if (transfer->AbortRequested()) return;
  auto entry = std::make_unique<Active>();
  entry->transfer = std::move(transfer);
  entry->openingCount = &opening;
  entry->easy = curl_easy_init();
  if (entry->easy == nullptr) {
    entry->transfer->Finish({"Cannot create a network transfer", 0, {}});
    return;
  }
  if (!Configure(*entry) || curl_multi_add_handle(multi, entry->easy) != CURLM_OK) {
    std::string error = entry->error[0] != '\0' ? entry->error : "Cannot start the network transfer";
    curl_easy_cleanup(entry->easy);
    entry->transfer->Finish({std::move(error), 0, {}});
    return;
  }
  if (const std::string& bodyFile = entry->transfer->Options().bodyFile; !bodyFile.empty()) {
    entry->file = std::fopen(bodyFile.c_str(), "wb");
    if (entry->file == nullptr) {
      std::string error = "cannot create the body file \"" + bodyFile + "\": " + std::strerror(errno);
      curl_multi_remove_handle(multi, entry->easy);
      curl_easy_cleanup(entry->easy);
      WebResult failed{std::move(error), 0, {}};
      failed.bodyFileFailed = true;
      entry->transfer->Finish(std::move(failed));
      return;
    }
  }
  entry->windowStart = std::chrono::steady_clock::now();
  ++opening;
  uint64_t id = entry->transfer->Id();
  active.emplace(id, std::move(entry));
}

bool CurlBackend::Impl::BeginWaiting() {
  bool began = false;
  while (!waiting.empty() && opening < kMaxOpening) {
    std::shared_ptr<WebTransfer> transfer = std::move(waiting.front());
    waiting.pop_front();
    Begin(std::move(transfer));
    began = true;
  }
  return began;
}

bool CurlBackend::Impl::AbortWaiting(uint64_t id) {
  auto it = std::find_if(waiting.begin(), waiting.end(), [&](const auto& t) { return t->Id() == id; });
  if (it == waiting.end()) return false;
  std::shared_ptr<WebTransfer> transfer = std::move(*it);
  waiting.erase(it);
  transfer->Finish({std::string(kWebRequestAborted), 0, {}});
  return true;
}

void CurlBackend::Impl::End(uint64_t id, CURLcode code, Ending ending) {
  auto found = active.find(id);
  if (found == active.end()) return;
  std::unique_ptr<Active> entry = std::move(found->second);
  active.erase(found);
  curl_multi_remove_handle(multi, entry->easy);
  entry->Opened();
  WebResult result;
  switch (ending) {
    case Ending::Done: result = ResultOf(*entry, code); break;
    case Ending::Aborted:
      result.error = kWebRequestAborted;
      // Nobody takes what arrived: the body file of an aborted transfer goes.
      if (entry->CloseFile() && !entry->transfer->Options().bodyFile.empty())
        std::remove(entry->transfer->Options().bodyFile.c_str());
      break;
    case Ending::Stalled:
      curl_easy_getinfo(entry->easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
      result.error = StallError(entry->transfer->Options());
      break;
  }
  entry->CloseFile();
  curl_easy_cleanup(entry->easy);
  entry->transfer->Finish(std::move(result));
}

bool CurlBackend::Impl::EndStalled() {
  SteadyTime now = std::chrono::steady_clock::now();
  std::vector<uint64_t> stalled;
  bool watching = false;
  for (auto& [id, entry] : active) {
    if (entry->Stalled(now))
      stalled.push_back(id);
    else
      watching = watching || entry->WatchesStalls();
  }
  for (uint64_t id : stalled) End(id, CURLE_OK, Ending::Stalled);
  return watching;
}

void CurlBackend::Impl::Run() {
  std::vector<std::shared_ptr<WebTransfer>> starting;
  std::vector<uint64_t> stopping_ids;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      starting.swap(incoming);
      stopping_ids.swap(aborted);
    }
    for (auto& transfer : starting)
      if (!transfer->AbortRequested()) waiting.push_back(std::move(transfer));
    starting.clear();
    for (uint64_t id : stopping_ids)
      if (!AbortWaiting(id)) End(id, CURLE_OK, Ending::Aborted);
    stopping_ids.clear();
    BeginWaiting();

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Active* entry = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &entry);
      End(entry->transfer->Id(), message->data.result, Ending::Done);
    }
    bool watching = EndStalled();
    // Slots freed by answers and ends go to waiting transfers at once.
    if (BeginWaiting()) continue;
    // Wakes early for new transfers and aborts (curl_multi_wakeup) and for libcurl's own timers; often
    // enough to end a stalled transfer within a tenth of a second of its limit.
    curl_multi_poll(multi, nullptr, 0, watching ? 100 : 1000, nullptr);
  }
  while (!active.empty()) End(active.begin()->first, CURLE_OK, Ending::Aborted);
  for (auto& transfer : waiting) transfer->Finish({std::string(kWebRequestAborted), 0, {}});
  waiting.clear();
  std::lock_guard lock(mutex);
  for (auto& transfer : incoming) transfer->Finish({std::string(kWebRequestAborted), 0, {}});
  incoming.clear();
}

std::mutex CurlBackend::Impl::startedMutex;
std::vector<CurlBackend::Impl*> CurlBackend::Impl::started;

void CurlBackend::Impl::StopAllAtExit() {
  std::vector<Impl*> running;
  {
    std::lock_guard lock(startedMutex);
    running = started;
  }
  for (Impl* impl : running) impl->Stop();
}

bool CurlBackend::Impl::StartNetwork() {
  if (!networkTried) {
    networkTried = true;
    GlobalInitOnce();
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&StopAllAtExit); });
    multi = curl_multi_init();
    if (multi != nullptr) {
      worker = std::thread([this] { Run(); });
      std::lock_guard lock(startedMutex);
      started.push_back(this);
    }
  }
  return multi != nullptr;
}

void CurlBackend::Impl::Stop() {
  {
    std::lock_guard lock(startedMutex);
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
  }
  std::thread stopped;
  {
    std::lock_guard lock(mutex);
    stopping = true;
    stopped.swap(worker);
    if (multi != nullptr) curl_multi_wakeup(multi);
  }
  if (stopped.joinable()) stopped.join();
  files.Shutdown();
}

CurlBackend::CurlBackend() : impl_(std::make_unique<Impl>()) {}

CurlBackend::~CurlBackend() {
  Shutdown();
  if (impl_->multi != nullptr) curl_multi_cleanup(impl_->multi);
}

void CurlBackend::Start(std::shared_ptr<WebTransfer> transfer) {
  WebUrlTarget target = ClassifyWebUrl(transfer->Url());
  switch (target.kind) {
    case WebUrlKind::LocalFile: impl_->files.Read(std::move(transfer), std::move(target.localPath)); return;
    case WebUrlKind::Refused: transfer->Finish({std::move(target.error), 0, {}}); return;
    case WebUrlKind::Network: break;
  }
  const char* refusal = "The network backend has shut down";
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
      if (impl_->StartNetwork()) {
        impl_->incoming.push_back(std::move(transfer));
        curl_multi_wakeup(impl_->multi);
        return;
      }
      refusal = "The network backend cannot start";
    }
  }
  transfer->Finish({refusal, 0, {}});
}

void CurlBackend::Abort(const std::shared_ptr<WebTransfer>& transfer) {
  // Local reads notice the flag between chunks; network ones are taken off the multi handle.
  std::lock_guard lock(impl_->mutex);
  if (impl_->stopping || impl_->multi == nullptr) return;
  impl_->aborted.push_back(transfer->Id());
  curl_multi_wakeup(impl_->multi);
}

void CurlBackend::Shutdown() { impl_->Stop(); }

}  // namespace Engine
