using System.Threading.Tasks;

namespace Vessa
{
    // One initialised package: its loads, with the package's own name.
    public sealed class BundleRuntimeInfo
    {
        public readonly string BundlePackageName;

        internal BundleRuntimeInfo(string bundlePackageName)
        {
            BundlePackageName = bundlePackageName;
        }

        public Engine.Object Load(string assetPath) { return AssetComponent.Load(assetPath, BundlePackageName); }
        public T Load<T>(string assetPath) where T : Engine.Object { return AssetComponent.Load<T>(assetPath, BundlePackageName); }
        public Engine.Object Load(out LoadHandler handler, string assetPath, bool isPool)
        {
            return AssetComponent.Load(out handler, assetPath, isPool, BundlePackageName);
        }
        public T Load<T>(out LoadHandler handler, string assetPath, bool isPool) where T : Engine.Object
        {
            return AssetComponent.Load<T>(out handler, assetPath, isPool, BundlePackageName);
        }

        public Task<Engine.Object> LoadAsync(string assetPath) { return AssetComponent.LoadAsync(assetPath, BundlePackageName); }
        public Task<T> LoadAsync<T>(string assetPath) where T : Engine.Object { return AssetComponent.LoadAsync<T>(assetPath, BundlePackageName); }
        public Task<Engine.Object> LoadAsync(out LoadHandler handler, string assetPath, bool isPool)
        {
            return AssetComponent.LoadAsync(out handler, assetPath, isPool, BundlePackageName);
        }
        public Task<T> LoadAsync<T>(out LoadHandler handler, string assetPath, bool isPool) where T : Engine.Object
        {
            return AssetComponent.LoadAsync<T>(out handler, assetPath, isPool, BundlePackageName);
        }

        public LoadSceneHandler LoadScene(string scenePath) { return AssetComponent.LoadScene(scenePath, BundlePackageName); }
        public Task<LoadSceneHandler> LoadSceneAsync(string scenePath) { return AssetComponent.LoadSceneAsync(scenePath, BundlePackageName); }
        public Task LoadSceneAsync(out LoadSceneHandler loadSceneHandler, string scenePath)
        {
            return AssetComponent.LoadSceneAsync(out loadSceneHandler, scenePath, BundlePackageName);
        }

        public void UnLoadByPath(string assetPath) { AssetComponent.UnLoadByPath(assetPath, BundlePackageName); }
    }
}
