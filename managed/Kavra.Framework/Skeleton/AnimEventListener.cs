using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Framework.Skeleton
{
    // Runs the stored action when an animation event calls "AniOnEnterEvent", "AniOnExistEvent",
    // "OnDispatchShow", "Begin", "End" or "Loop" on its object.
    public sealed class AnimEventListener : Component
    {
        AnimEventListener() { }

        public void SetOnEnterEvnentFunc(Action action) { SetEventFunc(objectId, 0, action); }
        public void SetOnExistEvnentFunc(Action action) { SetEventFunc(objectId, 1, action); }
        public void SetOnDispatchShowFunc(Action action) { SetEventFunc(objectId, 2, action); }
        public void SetBeginFunc(Action action) { SetEventFunc(objectId, 3, action); }
        public void SetEndFunc(Action action) { SetEventFunc(objectId, 4, action); }
        public void SetLoopFunc(Action action) { SetEventFunc(objectId, 5, action); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetEventFunc(ulong id, int slot, Action action);
    }
}
