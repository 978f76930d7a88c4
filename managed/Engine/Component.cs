using System;

namespace Engine
{
    // The managed face of an engine component. The native side keeps the address of the native object that
    // hosts this one in nativeHandle; managed code never writes it.
    public class Component
    {
#pragma warning disable 0649 // written by the native side only
        internal IntPtr nativeHandle;
#pragma warning restore 0649
    }

    // Base of components written in managed code, hosted by a native adaptor component.
    public class ScriptComponent : Component
    {
    }
}
