/*
 * Fills a package's entry tables from the text of its load logs. Each reader parses into a
 * temporary table, then turns the entries into load objects that carry the package name, the
 * shared cipher and a bundle state. The states come from one map for all three logs, so a file
 * entry and a group entry that name the same bundle hold the same state object.
 */
#include "content/bundle_runtime_info.h"

#include <exception>
#include <utility>

#include "content/package_log.h"
#include "content/package_paths.h"

namespace Vessa {

namespace {

// None and the empty string both mean no key. Encrypt, SecretKey and cipher_ all go by this test
// and so agree.
bool HasKey(const std::optional<std::string>& key) { return key && !key->empty(); }

// Moves the parsed entries into the record's table, also when the parse stopped at a bad entry.
template <class Read, class Move>
void ReadInto(Read read, Move move) {
  PackageLogTable parsed;
  try {
    read(parsed);
  } catch (...) {
    move(parsed);
    throw;
  }
  move(parsed);
}

}  // namespace

// The cipher is built from the member SecretKey, which works because SecretKey is declared before
// cipher_ and members are initialised in declaration order.
BundleRuntimeInfo::BundleRuntimeInfo(std::string bundlePackageName, const std::optional<std::string>& secretKey)
    : BundlePackageName(std::move(bundlePackageName)),
      Encrypt(HasKey(secretKey)),
      SecretKey(HasKey(secretKey) ? Utf16Units(*secretKey) : std::u16string()),
      cipher_(HasKey(secretKey) ? std::make_shared<const XorCipher>(SecretKey) : nullptr) {}

std::shared_ptr<LoadBase::BundleState> BundleRuntimeInfo::StateOf(std::string_view bundleName) {
  // "a\b" and "a/b" are one file; a refused name keeps its own spelling (it is never read).
  CheckedPath relative = PackageRelativePath(bundleName);
  const std::string key = relative.Ok() ? relative.Path : std::string(bundleName);
  // For a new name operator[] inserts a null pointer; `state` refers to that slot, so the
  // assignment below stores the new object in the map.
  std::shared_ptr<LoadBase::BundleState>& state = bundleStates_[key];
  if (!state) state = std::make_shared<LoadBase::BundleState>();
  return state;
}

void BundleRuntimeInfo::ReadFileLogs(std::string_view text) {
  ReadInto([&](PackageLogTable& parsed) { Vessa::ReadFileLogs(text, parsed); },
           [&](PackageLogTable& parsed) {
             for (auto& [key, entry] : parsed) {
               // Taken in a statement of its own, before BundleName is moved from: the order in
               // which arguments are evaluated is unspecified, so a call inside make_shared could
               // read an emptied name.
               auto state = StateOf(entry.BundleName);
               LoadFileDic.emplace(
                   key, std::make_shared<LoadFile>(std::move(entry.FilePath), std::move(entry.BundleName),
                                                   std::move(entry.DependFileName), BundlePackageName, cipher_,
                                                   std::move(state)));
             }
           });
}

void BundleRuntimeInfo::ReadDependLogs(std::string_view text) {
  ReadInto([&](PackageLogTable& parsed) { Vessa::ReadDependLogs(text, parsed); },
           [&](PackageLogTable& parsed) {
             for (auto& [key, entry] : parsed) {
               auto state = StateOf(entry.BundleName);
               LoadDependDic.emplace(
                   key, std::make_shared<LoadDepend>(std::move(entry.FilePath), std::move(entry.BundleName),
                                                     BundlePackageName, cipher_, std::move(state)));
             }
           });
}

void BundleRuntimeInfo::ReadGroupLogs(std::string_view text) {
  std::vector<std::string> keys;
  ReadInto([&](PackageLogTable& parsed) { Vessa::ReadGroupLogs(text, parsed, keys); },
           [&](PackageLogTable& parsed) {
             for (auto& [key, entry] : parsed) {
               auto state = StateOf(entry.BundleName);
               LoadGroupDic.emplace(
                   key, std::make_shared<LoadGroup>(std::move(entry.FilePath), std::move(entry.BundleName),
                                                    std::move(entry.DependFileName), BundlePackageName, cipher_,
                                                    std::move(state)));
             }
             // Runs after the entries are added, because the test looks in the finished table: a
             // key without an entry is left out, so LoadGroupDicKey lists only keys that can be
             // looked up.
             for (std::string& key : keys)
               if (LoadGroupDic.count(key)) LoadGroupDicKey.push_back(std::move(key));
           });
}

}  // namespace Vessa
