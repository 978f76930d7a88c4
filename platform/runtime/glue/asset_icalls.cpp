// Engine.TextFile and Engine.ShaderRecord: what game code reads of the assets of content bundles.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bundle_asset.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"

namespace Runtime {

namespace {

// Finds the asset by its packed id on each call instead of keeping a pointer, so a destroyed asset
// gives a null-reference error. An object of another type fails the cast and ends the same way.
template <class T>
T& LiveAsset(uint64_t id) {
  auto* asset = dynamic_cast<T*>(Engine::Object::Find(Engine::ObjectId::FromPacked(id)));
  if (asset == nullptr) throw Engine::Exception::NullReference("The asset behind this wrapper no longer exists.");
  return *asset;
}

std::string GetText(uint64_t id) { return std::string(LiveAsset<Engine::TextFile>(id).Text()); }
// Returns a copy, so the result does not depend on the asset staying alive.
std::vector<std::byte> GetBytes(uint64_t id) {
  auto bytes = std::as_bytes(LiveAsset<Engine::TextFile>(id).Bytes());
  return {bytes.begin(), bytes.end()};
}
std::string GetSource(uint64_t id) { return LiveAsset<Engine::ShaderRecord>(id).Source(); }

}  // namespace

// The names must match the managed declarations, since the runtime binds internal calls by name.
void RegisterAssetIcalls(IcallRegistry& registry) {
  registry.Add("Engine.TextFile", {Icall<&GetText>("GetText"), Icall<&GetBytes>("GetBytes")});
  registry.Add("Engine.ShaderRecord", {Icall<&GetSource>("GetSource")});
}

}  // namespace Runtime
