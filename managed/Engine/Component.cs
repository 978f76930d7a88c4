using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // The managed face of an engine component. The native side keeps the address of the native object that
    // hosts this one in nativeHandle; managed code never writes it.
    public partial class Component : Object
    {
#pragma warning disable 0649 // written by the native side only
        internal IntPtr nativeHandle;
#pragma warning restore 0649

        public SceneObject sceneObject { get { return SceneObject.Wrap(GetOwnerId(objectId)); } }
        public Transform transform { get { return sceneObject.transform; } }
        public bool enabled
        {
            get { return GetEnabled(objectId); }
            set { SetEnabled(objectId, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetOwnerId(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetEnabled(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetEnabled(ulong id, bool value);
    }

    // Base of components written in managed code, hosted by a native adaptor component.
    public partial class ScriptComponent : Component
    {
    }
}
