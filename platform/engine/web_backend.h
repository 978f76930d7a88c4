#pragma once
// The carrier of web transfers behind WebRequests (engine/web_request.h). The engine uses CurlBackend
// (engine/curl_backend.h) unless another one is installed; tests install TestWebBackend
// (engine/test_web_backend.h).

#include <memory>

#include "engine/web_transfer.h"

namespace Engine {

class WebBackend {
 public:
  virtual ~WebBackend() = default;

  // Begins the transfer. The backend later calls transfer->Finish() exactly once, from any thread; results
  // reach the requester only through the completion queue, so finishing inside Start is harmless.
  virtual void Start(std::shared_ptr<WebTransfer> transfer) = 0;
  // The requester gave the transfer up (its abort flag is set and it is already finished): stop work on
  // it and free what it holds. May arrive before the backend has begun it.
  virtual void Abort(const std::shared_ptr<WebTransfer>& transfer) = 0;
  // Blocks until the transfer is finished, at most `timeoutSeconds` (negative: no limit); true when it is.
  virtual bool Wait(WebTransfer& transfer, double timeoutSeconds) { return transfer.WaitFinished(timeoutSeconds); }
  // Called on the main thread at the start of every completion pump, before the queue is drained.
  virtual void Pump() {}
};

}  // namespace Engine
