/*
 * Turns the text of pack.json into a PackConfig, stopping with a PackError at the first thing it
 * cannot accept. ParsePackConfig walks the document from the top: bundles go through ParseBundle,
 * and their assets, like the top-level shaders, through ParseAssets and ParseAsset. The checking
 * helpers take a `where` text that says which part is being read, so that a message can point at
 * it. Only the form is checked here; empty names, clashing keys and dependencies on unlisted
 * bundles are found later by PlanPackage.
 */
#include "pack_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include <nlohmann/json.hpp>

namespace Kavra::Pack {
namespace {

using Json = nlohmann::json;

// The size test must come first: with a text shorter than `end`, the subtraction would step before
// its beginning.
bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  // `end` is lower case; the text may be in any case.
  return std::equal(text.end() - static_cast<std::ptrdiff_t>(end.size()), text.end(), end.begin(),
                    [](char t, char e) { return std::tolower(static_cast<unsigned char>(t)) == e; });
}

// Null means the member is absent. A member set to JSON null is present, so callers refuse it for
// its type instead of taking the default. The pointer refers into `object` and lasts no longer
// than it.
const Json* Member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

// `required` asks only for presence: "name": "" passes and comes back as an empty string, just
// like an absent optional member.
std::string String(const Json& object, const char* key, const std::string& where, bool required = false) {
  const Json* value = Member(object, key);
  if (value == nullptr) {
    if (required) throw PackError(where + ": \"" + key + "\" is missing");
    return {};
  }
  if (!value->is_string()) throw PackError(where + ": \"" + key + "\" must be a string");
  return value->get<std::string>();
}

// The match is exact, so "Text" is refused. A new kind needs a row in the table and a mention in
// the message below.
Engine::AssetKind KindFromName(const std::string& kind, const std::string& where) {
  static constexpr std::array<std::pair<std::string_view, Engine::AssetKind>, 5> kKinds = {{
      {"text", Engine::AssetKind::Text},
      {"bytes", Engine::AssetKind::Bytes},
      {"scene", Engine::AssetKind::Scene},
      {"template", Engine::AssetKind::Template},
      {"shader", Engine::AssetKind::Shader},
  }};
  for (const auto& [name, value] : kKinds)
    if (name == kind) return value;
  throw PackError(where + ": unknown kind \"" + kind + "\" (text, bytes, scene, template or shader)");
}

// Without this, a misspelt optional member, such as "depend" for "depends", would be ignored and
// its default used.
void RefuseUnknown(const Json& object, std::initializer_list<std::string_view> known, const std::string& where) {
  for (const auto& [key, value] : object.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw PackError(where + ": unknown member \"" + key + "\"");
}

AssetSpec ParseAsset(const Json& value, const std::string& where) {
  AssetSpec asset;
  std::string kind;
  if (value.is_string()) {
    asset.path = value.get<std::string>();
  } else if (value.is_object()) {
    RefuseUnknown(value, {"path", "name", "kind"}, where);
    asset.path = String(value, "path", where, true);
    asset.name = String(value, "name", where);
    kind = String(value, "kind", where);
  } else {
    throw PackError(where + ": an asset is a path or an object with a \"path\"");
  }
  if (asset.name.empty()) asset.name = asset.path;
  // The kind follows the path and not the name: path "a.txt" with name "b.scene.json" gives Text.
  // An empty "kind" counts as none.
  asset.kind = kind.empty() ? KindFromPath(asset.path) : KindFromName(kind, where);
  return asset;
}

std::vector<AssetSpec> ParseAssets(const Json& object, const char* key, const std::string& where) {
  std::vector<AssetSpec> assets;
  const Json* list = Member(object, key);
  if (list == nullptr) return assets;
  if (!list->is_array()) throw PackError(where + ": \"" + key + "\" must be an array");
  for (const Json& a : *list) assets.push_back(ParseAsset(a, where));
  return assets;
}

BundleSpec ParseBundle(const Json& b, size_t index) {
  // Messages count bundles from 1 until the name has been read, and use the name after that.
  std::string where = "bundle " + std::to_string(index + 1);
  if (!b.is_object()) throw PackError(where + " must be an object");
  RefuseUnknown(b, {"name", "role", "key", "assets", "depends"}, where);
  BundleSpec bundle;
  bundle.name = String(b, "name", where, true);
  where = "bundle \"" + bundle.name + "\"";
  const std::string role = String(b, "role", where);
  if (role.empty() || role == "file")
    bundle.role = BundleRole::File;
  else if (role == "depend")
    bundle.role = BundleRole::Depend;
  else if (role == "group")
    bundle.role = BundleRole::Group;
  else
    throw PackError(where + ": unknown role \"" + role + "\" (file, depend or group)");
  bundle.key = String(b, "key", where, bundle.role == BundleRole::Group);
  // Tests for presence, not for an empty value, so even "key": "" is refused on a file bundle.
  if (bundle.role == BundleRole::File && Member(b, "key") != nullptr)
    throw PackError(where + ": a file bundle has no \"key\"; its assets' paths are its keys");
  if (bundle.role == BundleRole::Depend && bundle.key.empty()) bundle.key = bundle.name;
  bundle.assets = ParseAssets(b, "assets", where);
  if (const Json* depends = Member(b, "depends")) {
    if (!depends->is_array()) throw PackError(where + ": \"depends\" must be an array of bundle names");
    // The names are only collected; the planner looks them up once all bundles are known, so a
    // bundle may depend on a later one.
    for (const Json& d : *depends) {
      if (!d.is_string()) throw PackError(where + ": \"depends\" must be an array of bundle names");
      bundle.depends.push_back(d.get<std::string>());
    }
  }
  return bundle;
}

}  // namespace

Engine::AssetKind KindFromPath(std::string_view path) {
  // The compound endings must be tested before the plain ones: "Game.scene.json" also ends in
  // ".json" and would otherwise become Text.
  if (EndsWith(path, ".scene.json")) return Engine::AssetKind::Scene;
  if (EndsWith(path, ".template.json") || EndsWith(path, ".prefab.json")) return Engine::AssetKind::Template;
  if (EndsWith(path, ".shader")) return Engine::AssetKind::Shader;
  if (EndsWith(path, ".bytes")) return Engine::AssetKind::Bytes;
  for (std::string_view text : {".txt", ".json", ".csv", ".xml", ".lua", ".md", ".yaml", ".yml", ".ini", ".html"})
    if (EndsWith(path, text)) return Engine::AssetKind::Text;
  return Engine::AssetKind::Bytes;
}

PackConfig ParsePackConfig(std::string_view jsonText) {
  Json document;
  try {
    document = Json::parse(jsonText.begin(), jsonText.end());
  } catch (const Json::exception& e) {
    throw PackError(std::string("pack.json is not valid JSON: ") + e.what());
  }
  if (!document.is_object()) throw PackError("pack.json must hold a JSON object");
  PackConfig config;
  if (const Json* version = Member(document, "version")) {
    // The parser stores 3.0 as a floating-point number, so it is refused although its value is
    // whole.
    if (!version->is_number_integer() || version->get<int64_t>() < INT32_MIN || version->get<int64_t>() > INT32_MAX)
      throw PackError("pack.json: \"version\" must be a 32-bit integer");
    config.version = version->get<int32_t>();
  }
  const Json* bundles = Member(document, "bundles");
  if (bundles != nullptr && !bundles->is_array()) throw PackError("pack.json: \"bundles\" must be an array");
  if (bundles != nullptr)
    for (size_t i = 0; i < bundles->size(); ++i) config.bundles.push_back(ParseBundle((*bundles)[i], i));
  config.shaders = ParseAssets(document, "shaders", "pack.json \"shaders\"");
  // Entries of "shaders" become shaders whatever their path or "kind" says, though ParseAsset has
  // already refused an unknown kind name.
  for (AssetSpec& shader : config.shaders) shader.kind = Engine::AssetKind::Shader;
  RefuseUnknown(document, {"version", "bundles", "shaders"}, "pack.json");
  return config;
}

}  // namespace Kavra::Pack
