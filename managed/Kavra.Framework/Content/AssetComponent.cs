using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Vessa
{
    // The bundle manager as game code uses it. A null package name means the default package.
    //
    // Path-table loads (Load(path), LoadAsync(path)) share one handle per path, kept by the package and
    // released with UnLoadByPath. Handle-returning loads (Load(out handler, ...), LoadAsync(out handler, ...))
    // give the caller a handle of its own, which it releases with handler.UnLoad(). Awaitable loads complete
    // on the main thread in a later frame (at once when there is nothing to wait for). Refusals (load mode
    // Develop, a package that is not initialised, a path missing from its logs) are log lines and give null.
    // A typed load of an asset of another type throws InvalidCastException. The manager is native; this is
    // its face.
    public static class AssetComponent
    {
        // --- Path-table loads ---
        public static Engine.Object Load(string assetPath, string bundlePackageName = null)
        {
            return LoadPath(assetPath, bundlePackageName, AssetKind.Any);
        }

        public static T Load<T>(string assetPath, string bundlePackageName = null) where T : Engine.Object
        {
            return AssetKind.Cast<T>(LoadPath(assetPath, bundlePackageName, AssetKind.Of(typeof(T))));
        }

        public static Task<Engine.Object> LoadAsync(string assetPath, string bundlePackageName = null)
        {
            return LoadAsync<Engine.Object>(assetPath, bundlePackageName);
        }

        public static Task<T> LoadAsync<T>(string assetPath, string bundlePackageName = null) where T : Engine.Object
        {
            var completion = new Completion<T>();
            LoadPathAsync(assetPath, bundlePackageName, AssetKind.Of(typeof(T)), completion.Complete);
            return completion.Source.Task;
        }

        // --- Handle-returning loads (isPool: the handle may come from, and go back to, the pool) ---
        public static Engine.Object Load(out LoadHandler handler, string assetPath, bool isPool, string bundlePackageName)
        {
            return Load<Engine.Object>(out handler, assetPath, isPool, bundlePackageName);
        }

        public static Engine.Object Load(out LoadHandler handler, string assetPath, string bundlePackageName = null)
        {
            return Load<Engine.Object>(out handler, assetPath, false, bundlePackageName);
        }

        public static T Load<T>(out LoadHandler handler, string assetPath, bool isPool, string bundlePackageName) where T : Engine.Object
        {
            handler = LoadWithHandler(assetPath, isPool, bundlePackageName, AssetKind.Of(typeof(T)));
            return handler == null ? null : AssetKind.Cast<T>(handler.Asset);
        }

        public static T Load<T>(out LoadHandler handler, string assetPath, string bundlePackageName = null) where T : Engine.Object
        {
            return Load<T>(out handler, assetPath, false, bundlePackageName);
        }

        public static Task<Engine.Object> LoadAsync(out LoadHandler handler, string assetPath, bool isPool, string bundlePackageName)
        {
            return LoadAsync<Engine.Object>(out handler, assetPath, isPool, bundlePackageName);
        }

        public static Task<Engine.Object> LoadAsync(out LoadHandler handler, string assetPath, string bundlePackageName = null)
        {
            return LoadAsync<Engine.Object>(out handler, assetPath, false, bundlePackageName);
        }

        public static Task<T> LoadAsync<T>(out LoadHandler handler, string assetPath, bool isPool, string bundlePackageName) where T : Engine.Object
        {
            var completion = new Completion<T>();
            handler = LoadAsyncWithHandler(assetPath, isPool, bundlePackageName, AssetKind.Of(typeof(T)), completion.Complete);
            return completion.Source.Task;
        }

        public static Task<T> LoadAsync<T>(out LoadHandler handler, string assetPath, string bundlePackageName = null) where T : Engine.Object
        {
            return LoadAsync<T>(out handler, assetPath, false, bundlePackageName);
        }

        // --- Scenes: their bundles; then load the scene by path through the scene manager ---
        public static LoadSceneHandler LoadScene(string scenePath, string bundlePackageName = null)
        {
            return LoadSceneNative(scenePath, bundlePackageName);
        }

        public static Task<LoadSceneHandler> LoadSceneAsync(string scenePath, string bundlePackageName = null)
        {
            var completion = new Completion<LoadSceneHandler>();
            LoadSceneAsyncNative(scenePath, bundlePackageName, completion.Complete);
            return completion.Source.Task;
        }

        // A task that completes when every bundle of the scene is there; null (and no handle) when the package
        // is not initialised.
        public static Task LoadSceneAsync(out LoadSceneHandler loadSceneHandler, string scenePath, string bundlePackageName = null)
        {
            var completion = new Completion<LoadSceneHandler>();
            loadSceneHandler = LoadSceneBundlesAsync(scenePath, bundlePackageName, completion.Complete);
            return (object)loadSceneHandler == null ? null : completion.Source.Task;
        }

        // The record of an initialised package; null (logged) for another name. No default package here.
        public static BundleRuntimeInfo GetBundleRuntimeInfo(string bundlePackageName)
        {
            return HasPackage(bundlePackageName) ? new BundleRuntimeInfo(bundlePackageName) : null;
        }

        // --- Releases ---
        // Unloads now every bundle that waits for unloading.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ForceUnLoadAll();
        public static void UnLoadByPath(string assetPath, string bundlePackageName = null) { UnLoadByPathNative(assetPath, bundlePackageName); }
        public static void UnLoad(LoadHandlerBase loadHandler) { if (loadHandler != null) loadHandler.UnLoad(); }

        // Package-wide releases: every handle, the path-table handles ("NoHandler") or the callers' own handles
        // ("HaveHandler"), of every package or of the one package named exactly (no default package here).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnLoadAllAssets();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnLoadAllNoHandlerAssets();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnLoadAllHaveHandlerAssets();
        public static void UnLoadPackageAssets(string bundlePackageNames) { UnLoadPackageAssetsNative(bundlePackageNames); }
        public static void UnLoadPackageNoHandlerAssets(string bundlePackageNames) { UnLoadPackageNoHandlerAssetsNative(bundlePackageNames); }
        public static void UnLoadPackageHaveHandlerAssets(string bundlePackageNames) { UnLoadPackageHaveHandlerAssetsNative(bundlePackageNames); }

        // Completes a task from the native completion: the result, or the failure.
        sealed class Completion<T> where T : class
        {
            internal readonly TaskCompletionSource<T> Source = new TaskCompletionSource<T>();

            internal void Complete(object result, Exception failure)
            {
                T typed = result as T;
                if (failure == null && result != null && typed == null)
                    failure = new InvalidCastException("The asset is a " + result.GetType().Name + ", not a " + typeof(T).Name + ".");
                if (failure != null)
                    Source.TrySetException(failure);
                else
                    Source.TrySetResult(typed);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Engine.Object LoadPath(string assetPath, string bundlePackageName, int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void LoadPathAsync(string assetPath, string bundlePackageName, int kind, Action<object, Exception> done);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LoadHandler LoadWithHandler(string assetPath, bool isPool, string bundlePackageName, int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LoadHandler LoadAsyncWithHandler(string assetPath, bool isPool, string bundlePackageName, int kind, Action<object, Exception> done);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LoadSceneHandler LoadSceneNative(string scenePath, string bundlePackageName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void LoadSceneAsyncNative(string scenePath, string bundlePackageName, Action<object, Exception> done);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LoadSceneHandler LoadSceneBundlesAsync(string scenePath, string bundlePackageName, Action<object, Exception> done);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool HasPackage(string bundlePackageName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadByPathNative(string assetPath, string bundlePackageName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadPackageAssetsNative(string bundlePackageNames);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadPackageNoHandlerAssetsNative(string bundlePackageNames);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadPackageHaveHandlerAssetsNative(string bundlePackageNames);
    }
}
