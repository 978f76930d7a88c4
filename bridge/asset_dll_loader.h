#pragma once
// The runtime road of DllMgr: outside load mode Develop the hot-update assembly and its symbols are text
// assets of the default package, read through the asset facade. The boot code installs it once, before
// the assembly is loaded.

namespace Kavra::Core {

// Sets DllMgr's asset loader: AssetMgr::Load(path) of the default package; the raw bytes of a text or
// byte asset, none when there is no such asset, System.InvalidCastException for an asset of another kind.
void InstallAssetDllLoader();

}  // namespace Kavra::Core
