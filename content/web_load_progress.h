#pragma once
// The progress of reading one bundle file: the running web request, while there is one.

#include <memory>

#include "engine/web_request.h"

namespace Vessa {

struct WebLoadProgress {
  std::shared_ptr<Engine::WebRequest> WeqOperation;  // none before the read starts

  // 0 to 1; 1 when there is no request.
  float GetWebProgress() const { return WeqOperation ? WeqOperation->Progress() : 1.0f; }
};

}  // namespace Vessa
