/*
 * Decides what a package will hold: which source file goes into which bundle entry, and the text
 * of the three load logs. Planner works on its own copy of the bundle list, first adding the files
 * given on the command line, then planning each bundle, checking the keys across all of them and
 * writing the logs. These stages share `plan_` and rely on its bundles standing at the same index
 * as their specs, which is why the shader bundle is added only at the end. A failed check throws
 * PackError, so no partial plan gets out.
 */
#include "package_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "content/package_paths.h"

namespace Kavra::Pack {
namespace {

// A key or a bundle name must survive the log syntax: no field separator, no entry end, one line.
void CheckLogField(std::string_view text, const std::string& what) {
  if (text.empty()) throw PackError(what + " is empty");
  if (text.find_first_of("|>\n\r") != std::string_view::npos)
    throw PackError(what + " \"" + std::string(text) +
                    "\" holds one of | > or a line break, which the logs cannot carry");
}

// Changes the separators only: "scenes/game.ab" is listed as "scenes\game.ab".
std::string LogBundleName(std::string_view relativePath) {
  std::string name(relativePath);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The equal sizes are needed by std::equal, which takes no end for `b`. On a file system that
// ignores case, names that match here would be the same file.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Good for one Run, which moves `plan_` out. The configuration and the generated assets are held
// by reference and must outlive it.
class Planner {
 public:
  Planner(const PackConfig& config, const std::filesystem::path& source, std::string_view package,
          const GeneratedAssets& generated)
      : config_(config), source_(source), package_(package), generated_(generated) {}

  PackagePlan Run() {
    if (std::string fault = Vessa::CheckPackageName(package_); !fault.empty()) throw PackError(fault);
    std::vector<BundleSpec> specs = config_.bundles;
    PlaceGeneratedAssets(specs);
    // Adds exactly one planned bundle per spec, in order; WriteLogs counts on that.
    for (const BundleSpec& spec : specs) AddBundle(spec);
    CheckKeys(specs);
    WriteLogs(specs);
    AddShaderBundle();
    return std::move(plan_);
  }

 private:
  // Gives each command-line file a place unless some bundle already lists its asset name. With
  // both files and an empty pack, the assembly creates the default bundle and the symbols then
  // find it and join it.
  void PlaceGeneratedAssets(std::vector<BundleSpec>& specs) {
    const std::pair<std::string_view, const std::optional<std::filesystem::path>*> generated[] = {
        {kAssemblyAssetPath, &generated_.assembly}, {kSymbolsAssetPath, &generated_.symbols}};
    for (const auto& [path, file] : generated) {
      if (!*file) continue;
      bool listed = false;
      for (const BundleSpec& spec : specs)
        for (const AssetSpec& asset : spec.assets) listed = listed || asset.name == path;
      if (listed) continue;
      auto it =
          std::find_if(specs.begin(), specs.end(), [](const BundleSpec& s) { return s.name == kAssemblyBundleName; });
      if (it == specs.end()) {
        specs.push_back({std::string(kAssemblyBundleName), BundleRole::File, {}, {}, {}});
        // The push_back may have moved the elements, so the old iterator cannot be used.
        it = specs.end() - 1;
      }
      // Appending keeps an existing first asset first, and with it the key by which other bundles
      // reach a file bundle.
      it->assets.push_back({std::string(path), std::string(path), Engine::AssetKind::Bytes});
    }
  }

  // A command-line file replaces the source by asset name, and the asset's own path is then not
  // looked at. With no assembly given, the same name is read from the source folder and packed
  // without the assembly encryption.
  PlannedEntry Entry(const AssetSpec& asset, const std::string& bundle) {
    CheckLogField(asset.name, "an asset name of bundle \"" + bundle + "\"");
    PlannedEntry entry{asset.name, asset.kind, {}, false};
    if (asset.name == kAssemblyAssetPath && generated_.assembly) {
      entry.source = *generated_.assembly;
      entry.encryptAssembly = true;
      return entry;
    }
    if (asset.name == kSymbolsAssetPath && generated_.symbols) {
      entry.source = *generated_.symbols;
      return entry;
    }
    Vessa::CheckedPath relative = Vessa::PackageRelativePath(asset.path);
    if (!relative.Ok()) throw PackError("bundle \"" + bundle + "\": " + relative.Error);
    entry.source = source_ / relative.Path;
    return entry;
  }

  void AddBundle(const BundleSpec& spec) {
    CheckLogField(spec.name, "a bundle name");
    Vessa::CheckedPath relative = Vessa::PackageRelativePath(spec.name);
    if (!relative.Ok()) throw PackError(relative.Error);
    // The device refuses the same names (the package's own files, an update's temporaries).
    if (!Vessa::CheckBundleFileName(relative.Path).empty())
      throw PackError("a bundle cannot be named \"" + spec.name + "\"");
    if (SameIgnoringCase(relative.Path, Vessa::ShaderBundleName(package_)))
      throw PackError("\"" + spec.name +
                      "\" is the name of the package's shader bundle; list shaders under \"shaders\"");
    // The checked paths are compared, not the names as typed, so two spellings that lead to one
    // path count as a duplicate.
    for (const PlannedBundle& b : plan_.bundles)
      if (SameIgnoringCase(b.relativePath, relative.Path))
        throw PackError("the bundle \"" + spec.name + "\" is listed twice");

    // For the package "main" and the path "scenes/game.ab" the three names are "scenes\game.ab",
    // "scenes/game.ab" and "main/scenes/game.ab".
    PlannedBundle bundle{LogBundleName(relative.Path), relative.Path, package_ + "/" + relative.Path, {}};
    std::set<std::string> names;
    for (const AssetSpec& asset : spec.assets) {
      // Asset names are compared exactly, so unlike bundle names they may differ in case alone.
      if (!names.insert(asset.name).second)
        throw PackError("bundle \"" + spec.name + "\" lists the asset \"" + asset.name + "\" twice");
      bundle.entries.push_back(Entry(asset, spec.name));
    }
    plan_.bundles.push_back(std::move(bundle));
  }

  // The key a dependency on this bundle is written with.
  std::string KeyOf(const BundleSpec& spec) const {
    if (spec.role != BundleRole::File) return spec.key;
    // A file bundle gets one log entry per asset, so without assets there is no entry for a
    // dependency to point to.
    if (spec.assets.empty())
      throw PackError("the bundle \"" + spec.name + "\" holds no asset, so nothing can depend on it");
    return spec.assets.front().name;
  }

  void CheckKeys(const std::vector<BundleSpec>& specs) {
    // The device looks a dependency key up in the depend, file and group tables in turn, and an asset path
    // in the groups first: keys must be unique across all three, and no file asset may fall into a group.
    std::map<std::string, std::string> owner;
    // emplace keeps the first owner of a key, so the message can name both bundles.
    auto claim = [&](const std::string& key, const BundleSpec& spec) {
      CheckLogField(key, "the key of bundle \"" + spec.name + "\"");
      auto [it, added] = owner.emplace(key, spec.name);
      if (!added)
        throw PackError("the key \"" + key + "\" is used by \"" + it->second + "\" and \"" + spec.name + "\"");
    };
    for (const BundleSpec& spec : specs) {
      if (spec.role == BundleRole::File)
        for (const AssetSpec& asset : spec.assets) claim(asset.name, spec);
      else
        claim(spec.key, spec);
    }
    // The claims above have already refused empty keys, which would be found in every asset name.
    // With the group key "Enemy/", the file asset "Assets/Enemy/Orc.bytes" is refused because the
    // search would go to the group.
    for (const BundleSpec& group : specs) {
      if (group.role != BundleRole::Group) continue;
      for (const AssetSpec& asset : group.assets)
        if (asset.name.find(group.key) == std::string::npos)
          throw PackError("the asset \"" + asset.name + "\" of group \"" + group.name +
                          "\" does not contain its key \"" + group.key + "\", so it would never be found there");
      for (const BundleSpec& spec : specs)
        if (spec.role == BundleRole::File)
          for (const AssetSpec& asset : spec.assets)
            if (asset.name.find(group.key) != std::string::npos)
              throw PackError("the asset \"" + asset.name + "\" of \"" + spec.name + "\" contains the key \"" +
                              group.key + "\" of group \"" + group.name + "\", so it would be looked for there");
    }
    // The first group whose key an asset contains is the one searched; a group's own asset must not match
    // an earlier group.
    for (size_t g = 0; g < specs.size(); ++g) {
      // Nested keys therefore need the narrower group first. With "UI/" before "UI/Icons/", the
      // asset "Assets/UI/Icons/a.bytes" of the second group is refused; in the opposite order it
      // passes, as does "Assets/UI/Main.bytes" in the group "UI/".
      if (specs[g].role != BundleRole::Group) continue;
      for (const AssetSpec& asset : specs[g].assets)
        for (size_t e = 0; e < g; ++e)
          if (specs[e].role == BundleRole::Group && asset.name.find(specs[e].key) != std::string::npos)
            throw PackError("the asset \"" + asset.name + "\" of group \"" + specs[g].name + "\" contains the key \"" +
                            specs[e].key + "\" of the earlier group \"" + specs[e].name + "\"");
    }
  }

  std::vector<std::string> DependencyKeys(const std::vector<BundleSpec>& specs, size_t index) const {
    std::vector<std::string> keys;
    std::vector<bool> reached(specs.size(), false);
    // Marking the start keeps a bundle out of its own list when a cycle leads back to it.
    reached[index] = true;
    // Names must be spelled as in the dependency's own "name", including case and separators.
    auto find = [&](const std::string& name, const BundleSpec& from) {
      for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].name == name) return i;
      throw PackError("the bundle \"" + from.name + "\" depends on \"" + name + "\", which the pack does not list");
    };
    // Depth first, in listed order; cycles end where a bundle was reached before.
    auto visit = [&](auto&& self, size_t at) -> void {
      // Each key is added before its bundle's own dependencies are followed. If A depends on B and
      // C, and B on D and A, the result for A is B, D, C. The lambda receives itself as `self`
      // because it cannot refer to its own name.
      for (const std::string& d : specs[at].depends) {
        const size_t next = find(d, specs[at]);
        if (reached[next]) continue;
        reached[next] = true;
        keys.push_back(KeyOf(specs[next]));
        self(self, next);
      }
    };
    visit(visit, index);
    return keys;
  }

  void WriteLogs(const std::vector<BundleSpec>& specs) {
    for (size_t i = 0; i < specs.size(); ++i) {
      const BundleSpec& spec = specs[i];
      const std::string& bundle = plan_.bundles[i].fileName;
      std::string depends;
      // Every key brings its own separator, so a bundle without dependencies adds nothing and one
      // with two adds "|k1|k2".
      for (const std::string& key : DependencyKeys(specs, i)) depends += "|" + key;
      switch (spec.role) {
        case BundleRole::File:
          for (const AssetSpec& asset : spec.assets)
            plan_.fileLogs += "<" + asset.name + "|" + bundle + depends + ">\n";
          break;
        // The dependencies are left out of this entry, but collecting them has still refused
        // unknown names. Bundles that depend on this one list them in their own entries.
        case BundleRole::Depend: plan_.dependLogs += "<" + spec.key + "|" + bundle + ">\n"; break;
        case BundleRole::Group: plan_.groupLogs += "<" + spec.key + "|" + bundle + depends + ">\n"; break;
      }
    }
  }

  // Runs after the logs are written, so shaders get no entry in them, while the bundle still
  // reaches the version log through the plan. Without shaders there is no such bundle.
  void AddShaderBundle() {
    if (config_.shaders.empty()) return;
    const std::string name = Vessa::ShaderBundleName(package_);
    PlannedBundle bundle{name, name, package_ + "/" + name, {}};
    std::set<std::string> names;
    for (const AssetSpec& shader : config_.shaders) {
      if (!names.insert(shader.name).second) throw PackError("the shader \"" + shader.name + "\" is listed twice");
      bundle.entries.push_back(Entry(shader, name));
    }
    plan_.bundles.push_back(std::move(bundle));
  }

  const PackConfig& config_;
  std::filesystem::path source_;
  std::string package_;
  const GeneratedAssets& generated_;
  PackagePlan plan_;
};

}  // namespace

PackagePlan PlanPackage(const PackConfig& config, const std::filesystem::path& sourceFolder, std::string_view package,
                        const GeneratedAssets& generated) {
  return Planner(config, sourceFolder, package, generated).Run();
}

}  // namespace Kavra::Pack
