/*
 * Starts web transfers on a backend and brings their results back to the main thread. A request is
 * registered by id and its transfer handed to the backend; once finished, its id comes through the
 * completion queue, and DeliverCompletions() finds the pending request, adopts the result and runs
 * the callbacks. The state getters adopt a finished result too, so a request can read as done
 * before its callbacks have run. GetBlocking() goes round the registry's pending map and queue and
 * waits in place.
 */
#include "engine/web_request.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/curl_backend.h"
#include "engine/log.h"

namespace Engine {

namespace {

// Shares ownership, so the request lives until its late callback has had its turn.
struct LateCallback {
  std::shared_ptr<WebRequest> request;
  WebRequest::Callback callback;
};

struct Registry {
  std::shared_ptr<WebCompletionQueue> queue = std::make_shared<WebCompletionQueue>();
  std::atomic<uint64_t> nextId{1};

  // Main thread only.
  std::map<uint64_t, std::shared_ptr<WebRequest>> pending;  // by id, so in start order
  std::vector<LateCallback> late;
  // Set while DeliverCompletions() runs, so a nested call from a callback returns 0 at once.
  bool pumping = false;

  std::mutex backendMutex;  // guards the two below
  std::shared_ptr<WebBackend> installed;
  std::shared_ptr<CurlBackend> standard;
};

// Never destroyed: requests and worker threads may outlive static destruction order.
Registry& R() {
  static Registry* registry = new Registry;
  return *registry;
}

void ShutDownStandardBackend() {
  std::shared_ptr<CurlBackend> standard;
  {
    // Only the pointer is copied under the lock; Shutdown() runs outside it, so other users of the
    // mutex need not wait for it.
    std::lock_guard lock(R().backendMutex);
    standard = R().standard;
  }
  if (standard) standard->Shutdown();
}

// An installed backend wins over the standard one. With `create` false the result may be null,
// which lets the pump look for a backend without creating one.
std::shared_ptr<WebBackend> CurrentBackend(bool create) {
  Registry& r = R();
  std::lock_guard lock(r.backendMutex);
  if (r.installed) return r.installed;
  if (!r.standard && create) {
    r.standard = std::make_shared<CurlBackend>();
    // Its threads stop at exit (the network worker stops earlier still, before the TLS library's clean-up).
    std::atexit(&ShutDownStandardBackend);
  }
  return r.standard;
}

// Logs what a callback throws, so that the callbacks after it still run.
template <class F>
void Guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    try {
      Debug::LogCurrentException();
    } catch (...) {
      // A failing log handler must not take the pump down.
    }
  }
}

std::string TimedOutError(double seconds) {
  std::ostringstream text;
  text << "Request timed out: no result within " << seconds << " s";
  return text.str();
}

}  // namespace

// --- WebRequest -----------------------------------------------------------------------------------------

WebRequest::WebRequest(std::shared_ptr<WebTransfer> transfer, std::shared_ptr<WebBackend> backend)
    : id_(transfer->Id()), url_(transfer->Url()), transfer_(std::move(transfer)), backend_(std::move(backend)) {}

WebRequest::~WebRequest() { StopTransfer(kWebRequestAborted); }

// Takes the result over from the transfer once; done_ keeps later calls from taking it again.
// Until the transfer has finished, it changes nothing.
void WebRequest::Adopt() const {
  if (done_ || !transfer_ || !transfer_->Finished()) return;
  result_ = transfer_->TakeResult();
  received_ = result_.bytes.size();
  expected_ = transfer_->BytesExpected();
  done_ = true;
}

bool WebRequest::IsDone() const {
  Adopt();
  return done_;
}

float WebRequest::Progress() const {
  Adopt();
  if (done_) return 1;
  // With no known size, progress stays 0 until done. Otherwise 50 of 200 bytes gives 0.25, and the
  // cap holds it at 1 if more arrive than expected.
  if (expected_ <= 0) return 0;
  return static_cast<float>(std::min(1.0, static_cast<double>(received_) / static_cast<double>(expected_)));
}

uint64_t WebRequest::BytesReceived() const {
  Adopt();
  return received_;
}

int64_t WebRequest::BytesExpected() const {
  Adopt();
  return expected_;
}

const WebResult& WebRequest::Result() const {
  Adopt();
  return result_;
}

std::vector<uint8_t> WebRequest::TakeBytes() {
  Adopt();
  // Leaves the stored bytes empty, so a second call returns nothing, while the rest of the result
  // stays readable.
  return std::exchange(result_.bytes, {});
}

void WebRequest::OnCompleted(Callback callback) {
  if (disposed_ || !callback) return;
  // After delivery the callback is not run here but queued for a pump.
  if (delivered_)
    R().late.push_back({shared_from_this(), std::move(callback)});
  else
    completed_.push_back(std::move(callback));
}

void WebRequest::OnProgress(Callback callback) {
  if (disposed_ || delivered_ || !callback) return;
  progressChanged_.push_back(std::move(callback));
}

void WebRequest::StopTransfer(std::string_view error) {
  if (!transfer_ || transfer_->Finished()) return;
  // Finished first: the first result stands, and the worker's own end on seeing the abort must not replace it.
  transfer_->Finish({std::string(error), 0, {}});
  transfer_->RequestAbort();
  if (backend_) backend_->Abort(transfer_);
}

void WebRequest::Abort() { StopTransfer(kWebRequestAborted); }

// Adopts the result but runs no callbacks; those still wait for DeliverCompletions(). A timeout
// returns false and leaves the transfer running.
bool WebRequest::Wait(double timeoutSeconds) {
  Adopt();
  if (done_ || !transfer_ || !backend_) return done_;
  backend_->Wait(*transfer_, timeoutSeconds);
  Adopt();
  return done_;
}

void WebRequest::Dispose() {
  if (disposed_) return;
  // Must come before the resets below, as it needs both the transfer and its backend.
  StopTransfer(kWebRequestAborted);
  disposed_ = true;
  done_ = true;
  result_ = {};
  completed_.clear();
  progressChanged_.clear();
  transfer_.reset();
  backend_.reset();
  // Comes last, since the map may hold the final reference to this request.
  R().pending.erase(id_);
}

// --- WebRequests ----------------------------------------------------------------------------------------

std::shared_ptr<WebRequest> WebRequests::Get(std::string url, const WebRequestOptions& options) {
  Registry& r = R();
  std::shared_ptr<WebBackend> backend = CurrentBackend(true);
  auto transfer = std::make_shared<WebTransfer>(r.nextId++, std::move(url), options, r.queue);
  std::shared_ptr<WebRequest> request(new WebRequest(transfer, backend));
  r.pending.emplace(transfer->Id(), request);
  backend->Start(std::move(transfer));
  return request;
}

WebResult WebRequests::GetBlocking(std::string url, const WebRequestOptions& options, double waitLimitSeconds) {
  std::shared_ptr<WebBackend> backend = CurrentBackend(true);
  auto transfer = std::make_shared<WebTransfer>(R().nextId++, std::move(url), options, nullptr);
  backend->Start(transfer);
  if (!backend->Wait(*transfer, waitLimitSeconds)) {
    // Same order as in StopTransfer(): the timeout result is set before the abort. If the transfer
    // finished just after the wait ended, its own result stands.
    transfer->Finish({TimedOutError(waitLimitSeconds), 0, {}});
    transfer->RequestAbort();
    backend->Abort(transfer);
  }
  return transfer->TakeResult();
}

int WebRequests::DeliverCompletions() {
  Registry& r = R();
  if (r.pumping) return 0;
  r.pumping = true;
  // Clears the flag on every way out, exceptions included; otherwise later pumps would all return
  // 0.
  struct Unpump {
    ~Unpump() { R().pumping = false; }
  } unpump;

  // 1. Backends advance: the current one and those of requests still running.
  std::vector<std::shared_ptr<WebBackend>> backends;
  if (auto current = CurrentBackend(false)) backends.push_back(std::move(current));
  // A request keeps the backend it was started on, so one replaced by SetBackend() is still pumped
  // while its requests are pending.
  for (auto& [id, request] : r.pending)
    if (request->backend_ && std::find(backends.begin(), backends.end(), request->backend_) == backends.end())
      backends.push_back(request->backend_);
  for (auto& backend : backends) backend->Pump();

  // 2. What finished before this point is delivered now; the rest waits for the next pump.
  std::vector<uint64_t> finished = r.queue->TakeAll();

  // 3. Progress.
  std::vector<std::shared_ptr<WebRequest>> moved;
  for (auto& [id, request] : r.pending) {
    if (request->done_ || !request->transfer_) continue;
    uint64_t received = request->transfer_->BytesReceived();
    int64_t expected = request->transfer_->BytesExpected();
    if (received == request->received_ && expected == request->expected_) continue;
    request->received_ = received;
    request->expected_ = expected;
    // Collected first and called afterwards, because a callback may start or dispose requests and
    // so change the map being walked.
    if (!request->progressChanged_.empty()) moved.push_back(request);
  }
  for (auto& request : moved) {
    std::vector<WebRequest::Callback> callbacks = request->progressChanged_;
    for (auto& callback : callbacks) {
      if (request->disposed_ || request->delivered_) break;
      Guarded([&] { callback(*request); });
    }
  }

  // 4. Callbacks added after their request's delivery, in the order added.
  std::vector<LateCallback> late = std::move(r.late);
  // The list was moved out first, so callbacks added from here on wait for the next pump.
  r.late.clear();
  for (LateCallback& entry : late)
    if (!entry.request->disposed_) Guarded([&] { entry.callback(*entry.request); });

  // 5. Completions, in the order the transfers finished.
  int delivered = 0;
  for (uint64_t id : finished) {
    auto found = r.pending.find(id);
    if (found == r.pending.end()) continue;  // disposed, or reset
    std::shared_ptr<WebRequest> request = std::move(found->second);
    r.pending.erase(found);
    request->Adopt();
    // Set before the callbacks run, so an OnCompleted() call made inside one goes to the late
    // list.
    request->delivered_ = true;
    request->progressChanged_.clear();
    std::vector<WebRequest::Callback> callbacks = std::move(request->completed_);
    request->completed_.clear();
    ++delivered;
    for (auto& callback : callbacks) {
      if (request->disposed_) break;
      Guarded([&] { callback(*request); });
    }
  }
  return delivered;
}

bool WebRequests::WaitForCompletion(double timeoutSeconds) { return R().queue->WaitNonEmpty(timeoutSeconds); }

size_t WebRequests::Pending() { return R().pending.size(); }

// Affects new requests only; null brings the standard backend back.
void WebRequests::SetBackend(std::shared_ptr<WebBackend> backend) {
  std::lock_guard lock(R().backendMutex);
  R().installed = std::move(backend);
}

std::shared_ptr<WebBackend> WebRequests::Backend() { return CurrentBackend(true); }

void WebRequests::Reset() {
  Registry& r = R();
  std::map<uint64_t, std::shared_ptr<WebRequest>> pending;
  // Swapped out first, because Dispose() erases from the registry's map and would upset a loop
  // over it.
  pending.swap(r.pending);
  for (auto& [id, request] : pending) request->Dispose();
  r.late.clear();
  r.queue->Clear();
  SetBackend(nullptr);
}

ScopedWebBackend::ScopedWebBackend(std::shared_ptr<WebBackend> backend) {
  WebRequests::Reset();
  WebRequests::SetBackend(std::move(backend));
}

// Leaves no backend installed, so one set before this scope does not come back.
ScopedWebBackend::~ScopedWebBackend() { WebRequests::Reset(); }

}  // namespace Engine
