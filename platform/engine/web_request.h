#pragma once
// Web GETs for the main thread: HTTP(S), "file://" URLs and bare local paths (engine/web_url.h).
//
//   WebRequest         one GET: state, progress, result, completion callbacks, abort, blocking wait
//   WebRequests        starting GETs, the blocking form, the per-frame completion pump, the backend
//   ScopedWebBackend   installs a backend (a test's TestWebBackend) for the length of a scope
//
// Delivery rules. Transfers run on worker threads; what the requester sees changes only on the main
// thread: completion callbacks and progress updates run inside WebRequests::DeliverCompletions(), which
// the frame loop calls once per frame, and never inside the call that started the request. A completion
// is delivered by the first pump that begins after the transfer finished, so a request started from a
// callback completes in a later frame at the earliest. Polling IsDone() (or waiting with Wait()) shows a
// finished transfer's result at once, without the pump; its callbacks still run in the next pump.
// Synchronous roads wait with Wait() or GetBlocking() rather than spin on IsDone(): a TestWebBackend
// transfer finishes only in a pump or a wait.
//
// Everything here is main-thread only, except WebRequests::GetBlocking and WaitForCompletion.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web_backend.h"
#include "engine/web_result.h"

namespace Engine {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  using Callback = std::function<void(WebRequest&)>;

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  const std::string& Url() const { return url_; }

  // The transfer has finished (successfully or not); the result getters below are final from then on.
  [[nodiscard]] bool IsDone() const;
  // The completion callbacks have run.
  bool IsDelivered() const { return delivered_; }

  // 0..1: bytes received over bytes expected (0 while the size is unknown), 1 once done. Updated by the
  // pump; see the delivery rules above.
  float Progress() const;
  uint64_t BytesReceived() const;
  // -1 while unknown.
  int64_t BytesExpected() const;

  // Empty until done; then empty on success, or the reason of the failure.
  const std::string& Error() const { return Result().error; }
  long ResponseCode() const { return Result().responseCode; }
  // Valid until TakeBytes(), Dispose() or the request's end.
  const std::vector<uint8_t>& Bytes() const { return Result().bytes; }
  std::string_view Text() const { return Result().Text(); }
  // Moves the body out (the request keeps an empty one).
  std::vector<uint8_t> TakeBytes();
  // Empty (no error, no body) until done.
  const WebResult& Result() const;

  // Runs `callback` once, in the completion pump, when the request completes. Added after delivery, it
  // runs in the next pump. Callbacks run in the order added; one that throws is logged and the others
  // still run.
  void OnCompleted(Callback callback);
  // Runs `callback` in a pump whenever the progress counters changed since the previous pump, until done.
  void OnProgress(Callback callback);

  // Ends the transfer: the request is done at once with the error kWebRequestAborted (unless it was
  // already done), and its completion is delivered by the next pump as usual.
  void Abort();
  // Blocks until the transfer finishes, at most `timeoutSeconds` (negative: no limit), without running
  // frames or callbacks; true when done. Safe on the main thread without the frame loop.
  bool Wait(double timeoutSeconds = -1);
  // Releases the request: aborts a running transfer, frees the body and drops every callback; no
  // completion is delivered after it. Later getters see an empty result.
  void Dispose();
  bool IsDisposed() const { return disposed_; }

 private:
  friend class WebRequests;
  WebRequest(std::shared_ptr<WebTransfer> transfer, std::shared_ptr<WebBackend> backend);
  // Takes the transfer's result once it has finished.
  void Adopt() const;
  void StopTransfer(std::string_view error);

  const uint64_t id_;
  const std::string url_;
  std::shared_ptr<WebTransfer> transfer_;
  std::shared_ptr<WebBackend> backend_;
  mutable bool done_ = false;
  mutable WebResult result_;
  mutable uint64_t received_ = 0;
  mutable int64_t expected_ = -1;
  bool delivered_ = false;
  bool disposed_ = false;
  std::vector<Callback> completed_;
  std::vector<Callback> progressChanged_;
};

class WebRequests {
 public:
  // Starts a GET. The request stays registered (and alive) until its completion is delivered or it is
  // disposed, so a caller may keep only a callback.
  static std::shared_ptr<WebRequest> Get(std::string url,
                                         const WebRequestOptions& options = DefaultWebRequestOptions());

  // The blocking form: runs the GET and waits for its result, without frames, the pump or callbacks.
  // Safe on the main thread without the frame loop, and on any other thread. When `waitLimitSeconds` is
  // not negative and passes first, the transfer is aborted and the result is that error.
  static WebResult GetBlocking(std::string url, const WebRequestOptions& options = DefaultWebRequestOptions(),
                               double waitLimitSeconds = -1);

  // The completion pump: advances the backend (TestWebBackend counts frames here), refreshes progress
  // and runs progress callbacks, then delivers every completion that finished before this call began,
  // in the order the transfers finished. Returns the number of completions delivered. A call from inside
  // a callback does nothing.
  // The frame loop calls it once per frame.
  static int DeliverCompletions();

  // Blocks until some transfer has finished and waits for delivery, at most `timeoutSeconds`; true when
  // one has. For loops that pump without frames (tools, tests) and would otherwise spin.
  static bool WaitForCompletion(double timeoutSeconds);

  // Requests started and not yet delivered or disposed.
  static size_t Pending();

  // The backend for requests started from now on (those running keep theirs). Null restores the
  // default, the process-wide CurlBackend, which is created at its first use.
  static void SetBackend(std::shared_ptr<WebBackend> backend);
  static std::shared_ptr<WebBackend> Backend();

  // Back to the start: every pending request is disposed without callbacks, the queue is emptied and
  // the default backend is restored (tests call it between cases).
  static void Reset();
};

// Resets the requests and installs a backend for the lifetime of the scope; at its end resets them again,
// which restores the default backend.
class ScopedWebBackend {
 public:
  explicit ScopedWebBackend(std::shared_ptr<WebBackend> backend);
  ~ScopedWebBackend();
  ScopedWebBackend(const ScopedWebBackend&) = delete;
  ScopedWebBackend& operator=(const ScopedWebBackend&) = delete;
};

}  // namespace Engine
