using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Vessa
{
    public enum LoadState
    {
        NoLoad = 0,
        Loading = 1,
        Finish = 2,
    }

    // What every handle gives game code: what it holds, and its release.
    public abstract class LoadHandlerBase
    {
        internal LoadHandlerBase() { }

        public abstract string AssetPath { get; }
        public abstract string BundlePackageName { get; }
        public abstract bool UnloadFinish { get; }
        public abstract void UnLoad();
    }

    // The caller's handle of one asset load: the asset once read, completion callbacks, and awaitable until
    // then. UnLoad gives its bundle references back once; a second UnLoad is refused with a log line. The
    // handle is native; this is its face, one per handed-out handle.
    public sealed class LoadHandler : LoadHandlerBase
    {
        readonly long id;
        readonly List<Action<LoadHandler>> completed = new List<Action<LoadHandler>>();
        bool watching;

        LoadHandler(long id)
        {
            this.id = id;
        }

        public override string AssetPath { get { return GetAssetPath(id); } }
        public override string BundlePackageName { get { return GetPackageName(id); } }
        // Null before it is read, once unloaded, and once destroyed.
        public Engine.Object Asset { get { return GetAsset(id); } }
        public LoadState LoadState { get { return (LoadState)GetLoadState(id); } }
        public override bool UnloadFinish { get { return GetUnloadFinish(id); } }

        // A callback added once the asset is there runs at once and is not kept; the others run when the load
        // reads it, in the order added, once.
        public event Action<LoadHandler> Completed
        {
            add
            {
                if (value == null) return;
                if ((object)Asset != null)
                {
                    value(this);
                    return;
                }
                completed.Add(value);
                if (!watching)
                {
                    watching = true;
                    Watch(id, Fire);
                }
            }
            remove { completed.Remove(value); }
        }

        public override void UnLoad() { UnLoadNative(id); }

        // Awaiting the handle resumes once its load has read the asset (at once when it has), with the asset.
        public TaskAwaiter<Engine.Object> GetAwaiter()
        {
            var done = new TaskCompletionSource<Engine.Object>();
            Completed += handler => done.TrySetResult(handler.Asset);
            return done.Task.GetAwaiter();
        }

        void Fire()
        {
            watching = false;
            var callbacks = completed.ToArray();
            completed.Clear();
            foreach (var callback in callbacks) callback(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetAssetPath(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetPackageName(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Engine.Object GetAsset(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetLoadState(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetUnloadFinish(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Watch(long id, Action fire);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadNative(long id);
    }

    // The handle of one scene's bundles; the scene itself is then loaded by path through the scene manager.
    public sealed class LoadSceneHandler : LoadHandlerBase
    {
        readonly long id;

        LoadSceneHandler(long id)
        {
            this.id = id;
        }

        public override string AssetPath { get { return GetAssetPath(id); } }
        public override string BundlePackageName { get { return GetPackageName(id); } }
        public override bool UnloadFinish { get { return GetUnloadFinish(id); } }
        // 100 in load mode Develop, 0 once unloaded, else the mean progress of the scene's bundles.
        public float GetProgress() { return GetProgressNative(id); }
        public override void UnLoad() { UnLoadNative(id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetAssetPath(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetPackageName(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetUnloadFinish(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetProgressNative(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UnLoadNative(long id);
    }
}
