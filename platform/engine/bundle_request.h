#pragma once
// Asynchronous work on content bundles: creating a bundle from bytes, and loading one asset.
//
// Requests advance in Bundle::ProcessRequests(), once per frame, and complete there: never inside the call
// that made them. Reading the result early (GetBundle / GetAsset) finishes the work at once, as engines
// allow; the completion notification still comes once, from the next ProcessRequests().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundle_asset.h"
#include "engine/bundle_format.h"
#include "engine/object_id.h"

namespace Engine {

class Bundle;
class BundleStore;

// What both requests share: the done flag and the once-only notification.
class BundleOperation {
 public:
  virtual ~BundleOperation() = default;
  BundleOperation(const BundleOperation&) = delete;
  BundleOperation& operator=(const BundleOperation&) = delete;

  // The result is there (completed normally, or forced).
  bool IsDone() const { return done_; }
  // The completion notification has been delivered.
  bool Notified() const { return notified_; }
  // 0 to 1; 1 once done.
  virtual float Progress() const = 0;
  // Why there is no result; empty when there is one (or none yet).
  const std::string& Error() const { return error_; }

 protected:
  BundleOperation() = default;

  bool done_ = false;
  bool notified_ = false;
  std::string error_;

 private:
  friend class BundleStore;
  // The frame's share of work; sets done_ when the result is there.
  virtual void Advance() = 0;
  // Delivers the notification to the listeners (once).
  virtual void Notify() = 0;
};

class BundleCreateRequest final : public BundleOperation {
 public:
  // The new bundle; null when the data is damaged, a bundle of that name is loaded, or it has been unloaded
  // since. Finishes the creation at once when it is still under way.
  Bundle* GetBundle();
  // The share of the bytes checked; 1 once done.
  float Progress() const override;
  // Runs at the completion notification, or at once when it was delivered already. Exceptions are logged.
  void OnCompleted(std::function<void(BundleCreateRequest&)> listener);

 private:
  friend class Bundle;
  explicit BundleCreateRequest(std::vector<uint8_t> bytes);
  void Advance() override;
  void Notify() override;
  void Finish();

  std::vector<uint8_t> bytes_;
  std::unique_ptr<BundleDecoder> decoder_;
  ObjectId bundle_;  // once created
  std::vector<std::function<void(BundleCreateRequest&)>> listeners_;
};

class AssetLoadRequest final : public BundleOperation {
 public:
  // The loaded asset; null when there is none of that name and type, or the bundle went before the load.
  // Loads at once when the load is still under way.
  Object* GetAsset();
  template <class T>
  T* GetAsset() {
    return dynamic_cast<T*>(GetAsset());
  }
  float Progress() const override { return done_ ? 1.0f : 0.0f; }
  const std::string& AssetName() const { return name_; }
  void OnCompleted(std::function<void(AssetLoadRequest&)> listener);

 private:
  friend class Bundle;
  AssetLoadRequest(Bundle& bundle, std::string name, AssetType type);
  void Advance() override;
  void Notify() override;

  ObjectId bundle_;
  std::string name_;
  AssetType type_;
  ObjectId asset_;
  std::vector<std::function<void(AssetLoadRequest&)>> listeners_;
};

}  // namespace Engine
