using System;
using System.Threading.Tasks;
using Vessa;

namespace HotUpdateScripts.Facade
{
    // Loads through the bundle manager's face; what happens later is noted in Events.
    public static class Assets
    {
        public static string Events = "";
        public static LoadHandler Held;
        public static LoadSceneHandler Scene;

        static string Describe(Engine.Object asset)
        {
            if ((object)asset == null) return "null";
            var text = asset as Engine.TextFile;
            if ((object)text != null) return "TextFile:" + text.name + "=" + text.text;
            var shader = asset as Engine.ShaderRecord;
            if ((object)shader != null) return "ShaderRecord:" + shader.name + "=" + shader.source;
            return asset.GetType().Name + ":" + asset.name;
        }

        // --- Path-table loads ---
        public static string Untyped(string path) { return Describe(AssetComponent.Load(path)); }
        public static string Text(string path) { return Describe(AssetComponent.Load<Engine.TextFile>(path)); }
        public static string Template(string path) { return Describe(AssetComponent.Load<Engine.SceneObject>(path, "Main")); }
        public static string Shader(string path) { return Describe(AssetComponent.Load<Engine.ShaderRecord>(path)); }

        public static string WrongType(string path)
        {
            try
            {
                return "no failure: " + Describe(AssetComponent.Load<Engine.ShaderRecord>(path));
            }
            catch (InvalidCastException)
            {
                return "InvalidCastException";
            }
        }

        public static async void Awaited(string who, string path)
        {
            Engine.TextFile text = await AssetComponent.LoadAsync<Engine.TextFile>(path);
            Events += who + ":" + Describe(text) + ";";
        }

        // --- Package records ---
        public static string Package(string name)
        {
            BundleRuntimeInfo info = AssetComponent.GetBundleRuntimeInfo(name);
            return info == null ? "null" : info.BundlePackageName;
        }

        public static string PackageLoad(string path) { return Describe(AssetComponent.GetBundleRuntimeInfo("Main").Load<Engine.TextFile>(path)); }
        public static void UnLoadByPath(string path) { AssetComponent.GetBundleRuntimeInfo("Main").UnLoadByPath(path); }
        public static void ForceUnLoadAll() { AssetComponent.ForceUnLoadAll(); }

        // --- Handle-returning loads ---
        public static string LoadHeld(string path, bool isPool)
        {
            Engine.TextFile text = AssetComponent.Load<Engine.TextFile>(out Held, path, isPool, null);
            Held.Completed += handler => Events += "completed at once:" + Describe(handler.Asset) + ";";
            return Describe(text) + " " + Held.AssetPath + " " + Held.BundlePackageName + " " + Held.LoadState;
        }

        public static async void LoadHeldAsync(string path)
        {
            Task<Engine.TextFile> loading = AssetComponent.LoadAsync<Engine.TextFile>(out Held, path);
            LoadHandler handler = Held;
            handler.Completed += h => Events += "completed:" + Describe(h.Asset) + ";";
            Events += "asked:" + handler.LoadState + ";";
            Engine.TextFile text = await loading;
            Events += "loaded:" + Describe(text) + ";";
            Engine.Object awaited = await handler;
            Events += "awaited:" + Describe(awaited) + ";";
        }

        public static string HeldState() { return Describe(Held.Asset) + " " + Held.LoadState + " " + Held.UnloadFinish; }
        public static void UnLoadHeld() { Held.UnLoad(); }

        // --- Scenes ---
        public static string LoadScene(string path)
        {
            Scene = AssetComponent.LoadScene(path);
            return Scene == null ? "null" : Scene.AssetPath + " " + Scene.GetProgress();
        }

        public static async void LoadSceneAsync(string path)
        {
            LoadSceneHandler handler = await AssetComponent.LoadSceneAsync(path);
            Scene = handler;
            Events += "scene:" + handler.AssetPath + " " + handler.GetProgress() + ";";
        }

        public static async void LoadSceneBundles(string path)
        {
            Task bundles = AssetComponent.LoadSceneAsync(out Scene, path);
            if (bundles == null)
            {
                Events += "bundles:no task " + (Scene == null) + ";";
                return;
            }
            await bundles;
            Events += "bundles:" + Scene.GetProgress() + ";";
        }

        public static void UnLoadScene() { Scene.UnLoad(); }

        // A package-wide release by name, of every package (no package given) or of the one named.
        public static void Release(string kind, string package)
        {
            bool all = string.IsNullOrEmpty(package);
            switch (kind)
            {
                case "Assets": if (all) AssetComponent.UnLoadAllAssets(); else AssetComponent.UnLoadPackageAssets(package); break;
                case "NoHandler": if (all) AssetComponent.UnLoadAllNoHandlerAssets(); else AssetComponent.UnLoadPackageNoHandlerAssets(package); break;
                case "HaveHandler": if (all) AssetComponent.UnLoadAllHaveHandlerAssets(); else AssetComponent.UnLoadPackageHaveHandlerAssets(package); break;
            }
        }

        // Either handle released through what they share, as code that keeps both kinds in one list does.
        public static string ReleaseThroughBase(bool scene)
        {
            LoadHandlerBase handle = scene ? (LoadHandlerBase)Scene : Held;
            string before = handle.AssetPath + " " + handle.BundlePackageName + " " + handle.UnloadFinish;
            AssetComponent.UnLoad(handle);
            return before + " -> " + handle.UnloadFinish;
        }
    }
}
