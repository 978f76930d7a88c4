#pragma once
// The engine's web backend: HTTP(S) through libcurl, all transfers of the process on one multi handle
// driven by one worker thread (so any number run at once and share connections), local files on a
// reader thread of their own (engine/local_file_reader.h).
//
// Network rules: redirects are followed (up to 32, HTTP(S) only: a redirect can never reach a local
// file), TLS peers are always verified (certificate chain and host name), no time-out unless the
// request asks for a stall timeout. A status of 400 or more finishes with HttpStatusError(status) and
// keeps the body; a transport failure gives curl's detailed error text and no body.

#include <memory>

#include "engine/web_backend.h"

namespace Engine {

class CurlBackend final : public WebBackend {
 public:
  CurlBackend();
  // Shuts down.
  ~CurlBackend() override;
  CurlBackend(const CurlBackend&) = delete;
  CurlBackend& operator=(const CurlBackend&) = delete;

  void Start(std::shared_ptr<WebTransfer> transfer) override;
  void Abort(const std::shared_ptr<WebTransfer>& transfer) override;

  // Stops and joins the worker threads; transfers still running finish as aborted, later ones at once
  // with an error. Idempotent. The engine calls it at process exit, before the TLS library is torn down.
  void Shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
