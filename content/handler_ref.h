#pragma once
// What a caller holds of a load handle: the handle and the id it had when it was handed out. Handles are
// pooled and reused under new ids, so a reference whose id is no longer the handle's is stale: it reads
// no handle and its release is refused, never giving back references of whoever holds the handle now.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "content/asset_log_helper.h"
#include "content/load_handler.h"
#include "content/load_scene_handler.h"

namespace Vessa {

template <class H>
class HandlerRef {
 public:
  HandlerRef() = default;  // none
  explicit HandlerRef(std::shared_ptr<H> handler)
      : handler_(std::move(handler)),
        id_(handler_ ? handler_->UniqueId() : 0),
        path_(handler_ ? handler_->AssetPath() : std::string()) {}

  // A handle was handed out (it may be stale since).
  explicit operator bool() const { return handler_ != nullptr; }
  bool IsStale() const { return handler_ && handler_->UniqueId() != id_; }
  // The handle, or null for none and when stale.
  H* Get() const { return handler_ && !IsStale() ? handler_.get() : nullptr; }
  uint32_t UniqueId() const { return id_; }
  // The path the handle was handed out for.
  const std::string& AssetPath() const { return path_; }

  // Releases the handle; a stale reference is refused like a second release.
  void UnLoad() const {
    if (!handler_) return;
    if (IsStale()) {
      AssetLogHelper::LogError(path_ + "已经卸载完了");
      return;
    }
    handler_->UnLoad();
  }

 private:
  std::shared_ptr<H> handler_;
  uint32_t id_ = 0;
  std::string path_;
};

using LoadHandlerRef = HandlerRef<LoadHandler>;
using LoadSceneHandlerRef = HandlerRef<LoadSceneHandler>;

}  // namespace Vessa
