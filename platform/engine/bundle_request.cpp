/*
 * Drives two kinds of deferred work to a result: decoding bytes into a bundle, and loading one
 * asset out of a bundle. BundleStore::Process() calls Advance() until done_ is set, then sets
 * notified_ and calls Notify(). An early getter finishes the same work at once and leaves the
 * notification to the next Process(). Results are kept as object ids and looked up on each read,
 * so an object that has gone since reads as null.
 */
#include "engine/bundle_request.h"

#include <algorithm>

#include "engine/bundle.h"
#include "engine/bundle_store.h"
#include "engine/guarded_call.h"
#include "engine/log.h"

namespace Engine {

// --- Creation ----------------------------------------------------------------------------------------------

BundleCreateRequest::BundleCreateRequest(std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)), decoder_(std::make_unique<BundleDecoder>(bytes_)) {}

Bundle* BundleCreateRequest::GetBundle() {
  if (!done_) {
    decoder_->Run();
    Finish();
  }
  return static_cast<Bundle*>(Object::Find(bundle_));
}

float BundleCreateRequest::Progress() const {
  if (done_) return 1;
  // Short of 1 until the bundle is there, however few bytes are left.
  return std::min(0.99f, static_cast<float>(decoder_->Progress()));
}

void BundleCreateRequest::Advance() {
  // A failed decode ends the work as well, so both outcomes go to Finish(), which tells them
  // apart.
  if (decoder_->Step(BundleStore::Get().bytesPerFrame) != BundleDecoder::State::Working) Finish();
}

void BundleCreateRequest::Finish() {
  done_ = true;
  if (decoder_->GetState() == BundleDecoder::State::Done) {
    // The view's names point into bytes_; moving a vector hands over its buffer, so they still
    // hold after the move below.
    const BundleView view = decoder_->View();
    if (Bundle* bundle = Bundle::Adopt(std::move(bytes_), view, error_)) bundle_ = bundle->Id();
  } else {
    error_ = "The bundle cannot be loaded: " + decoder_->Error() + ".";
  }
  decoder_.reset();  // read no more: Progress() and GetBundle() look at done_ first
  bytes_ = {};
  if (!error_.empty()) Debug::LogError(error_);
}

void BundleCreateRequest::OnCompleted(std::function<void(BundleCreateRequest&)> listener) {
  if (!listener) return;
  // Process() sets notified_ before it calls Notify(), so a listener added from inside another
  // listener runs at once here.
  if (notified_) {
    GuardedCall(nullptr, [&] { listener(*this); });
    return;
  }
  listeners_.push_back(std::move(listener));
}

void BundleCreateRequest::Notify() {
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& listener : listeners) GuardedCall(nullptr, [&] { listener(*this); });
}

// --- Asset loads -------------------------------------------------------------------------------------------

AssetLoadRequest::AssetLoadRequest(Bundle& bundle, std::string name, AssetType type)
    : bundle_(bundle.Id()), name_(std::move(name)), type_(type) {}

Object* AssetLoadRequest::GetAsset() {
  if (!done_) Advance();
  return Object::Find(asset_);
}

void AssetLoadRequest::Advance() {
  // Set before the load, so a failure ends the request too and a nested GetAsset() does not start
  // the load again.
  done_ = true;
  auto* bundle = static_cast<Bundle*>(Object::Find(bundle_));
  if (bundle == nullptr) {
    error_ = "The asset '" + name_ + "' cannot be loaded: its bundle was unloaded.";
    Debug::LogError(error_);
    return;
  }
  bool wrongType = false;
  if (Object* asset = bundle->Load(name_, type_, error_, wrongType)) asset_ = asset->Id();
}

void AssetLoadRequest::OnCompleted(std::function<void(AssetLoadRequest&)> listener) {
  if (!listener) return;
  if (notified_) {
    GuardedCall(nullptr, [&] { listener(*this); });
    return;
  }
  listeners_.push_back(std::move(listener));
}

void AssetLoadRequest::Notify() {
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& listener : listeners) GuardedCall(nullptr, [&] { listener(*this); });
}

}  // namespace Engine
