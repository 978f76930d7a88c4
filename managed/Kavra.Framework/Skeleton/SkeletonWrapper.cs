using System;
using System.Runtime.CompilerServices;
using Engine;
using Engine.Skeleton;

namespace Framework.Skeleton
{
    // What both skeleton wrappers offer: spawn arguments, skin, facing, and animations played by name. The
    // wrapper is native; this is its face. Main thread only.
    public abstract class SkeletonWrapper : Component
    {
        internal SkeletonWrapper() { }

        public string Name { get { return GetText(objectId, 0); } set { SetText(objectId, 0, value); } }
        public string Id { get { return GetText(objectId, 1); } set { SetText(objectId, 1, value); } }
        public int Orientation { get { return GetInt(objectId, 0); } set { SetInt(objectId, 0, value); } }
        public string curActionName { get { return GetText(objectId, 2); } set { SetText(objectId, 2, value); } }
        public string curSkinName { get { return GetText(objectId, 3); } set { SetText(objectId, 3, value); } }
        public SkeletonFaceDir _faceDir
        {
            get { return (SkeletonFaceDir)GetInt(objectId, 1); }
            set { SetInt(objectId, 1, (int)value); }
        }
        // The default mix time of the skeleton data's animation mixing.
        public float DefaultMix { get { return GetDefaultMix(objectId); } }

        public void InitSkeleton(SkeletonArgs args)
        {
            if (args == null) throw new ArgumentNullException("args");
            ulong parent = args.Parent == null ? 0 : args.Parent.objectId;
            InitSkeletonNative(objectId, args.Id, args.Name, args.Layer, args.SortingOrder, parent, args.LocalPosition,
                               args.LocalScale, args.SkinName, args.Orientation);
        }

        public void SetSkin(string skinName) { SetSkinNative(objectId, skinName); }
        public void SetTimeScale(float scale) { SetTimeScaleNative(objectId, scale); }
        public void SetDirection(SkeletonFaceDir dir) { SetDirectionNative(objectId, (int)dir); }

        // The animation's end time × timeScale; 0 when actionName is the current action or missing.
        public float SetAction(string actionName, bool loop, int trackIndex = 0, float timeScale = 1,
                               TrackEntryDelegate callback = null, SkeletonFaceDir direction = SkeletonFaceDir.None)
        {
            return SetActionNative(objectId, actionName, loop, trackIndex, timeScale, Relay(callback), (int)direction);
        }

        // Always (re)starts the animation; records no current action.
        public float DoAction(string actionName, bool loop, int trackIndex = 0, float timeScale = 1,
                              TrackEntryDelegate callback = null, SkeletonFaceDir direction = SkeletonFaceDir.None)
        {
            return DoActionNative(objectId, actionName, loop, trackIndex, timeScale, Relay(callback), (int)direction);
        }

        // Queued after the current animation; the end time × the component's time scale.
        public float AddAction(string actionName, bool loop, int trackIndex = 0, TrackEntryDelegate callback = null)
        {
            return AddActionNative(objectId, actionName, loop, trackIndex, Relay(callback));
        }

        public void ClearTrack() { ClearTrackNative(objectId); }

        static Action<int, string, bool> Relay(TrackEntryDelegate callback)
        {
            if (callback == null) return null;
            return (track, animation, loop) =>
                callback(new TrackEntry { TrackIndex = track, AnimationName = animation, Loop = loop });
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetText(ulong id, int field);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetText(ulong id, int field, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetInt(ulong id, int field);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetInt(ulong id, int field, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetDefaultMix(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitSkeletonNative(ulong id, string idText, string name, int layer, int sortingOrder,
                                              ulong parent, Vector2 localPosition, Vector2 localScale, string skinName,
                                              int orientation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetSkinNative(ulong id, string skinName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTimeScaleNative(ulong id, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetDirectionNative(ulong id, int dir);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float SetActionNative(ulong id, string name, bool loop, int track, float scale,
                                            Action<int, string, bool> callback, int dir);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float DoActionNative(ulong id, string name, bool loop, int track, float scale,
                                           Action<int, string, bool> callback, int dir);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float AddActionNative(ulong id, string name, bool loop, int track,
                                            Action<int, string, bool> callback);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearTrackNative(ulong id);
    }

    // A skeleton in the world, drawn by a mesh renderer.
    public sealed class SkeletonObject : SkeletonWrapper
    {
        SkeletonObject() { }

        public void EnableMeshRender(bool flag) { EnableMeshRenderNative(objectId, flag); }
        public void ChangeRed(bool flag) { ChangeRedNative(objectId, flag); }
        public void SetMohu(bool flag) { SetMohuNative(objectId, flag); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void EnableMeshRenderNative(ulong id, bool flag);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ChangeRedNative(ulong id, bool flag);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetMohuNative(ulong id, bool flag);
    }

    // A skeleton in the interface, a graphic.
    public sealed class SkeletonUIObject : SkeletonWrapper
    {
        SkeletonUIObject() { }

        public void SetColor(Color newColor) { SetColorNative(objectId, newColor); }
        // Plays actName on track 0 over [E × startRate, E × endRate] of its end time E, from the setup pose.
        public void updateSkeleton(string actName, float startRate, float endRate, bool loop, float tScale)
        {
            UpdateSkeletonNative(objectId, actName, startRate, endRate, loop, tScale);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetColorNative(ulong id, Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void UpdateSkeletonNative(ulong id, string name, float startRate, float endRate, bool loop,
                                                float scale);
    }
}
