using System;
using System.Runtime.CompilerServices;

namespace Engine.Internal
{
    // The engine calls that must see the game's own classes: components hosted by adaptors, messages to
    // them, their delayed calls and clones of objects carrying them. Each reaches the handler the domain's
    // registration chose for it.
    internal static class Redirected
    {
        // A class of the game's that lives on a scene object through a native adaptor.
        internal static bool IsHosted(Type type)
        {
            return type != typeof(ScriptComponent) && typeof(ScriptComponent).IsAssignableFrom(type);
        }

        internal const int SpreadSelf = 0, SpreadUp = 1, SpreadDown = 2;
        // Clone shapes: (source), (source, parent), (source, parent, flag), (source, position, rotation),
        // (source, position, rotation, parent); 0 is a shape the host does not clone.
        internal const int CloneUnsupported = 0, CloneSource = 1, CloneParent = 2, CloneParentFlag = 3,
                           ClonePlaced = 4, ClonePlacedParent = 5;

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object AddComponent(ulong id, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object GetComponent(ulong id, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Array GetComponents(ulong id, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object GetComponentByName(ulong id, string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SendMessage(ulong id, int spread, string method, object value, bool hasValue, int receiver);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Array FindComponents(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object FindComponent(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object Clone(Object original, int shape, Transform parent, bool keepWorldValues,
                                            Vector3 position, Quaternion rotation, Type genericType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Invoke(ScriptComponent component, string method, float delay, float interval, bool repeating);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void CancelInvoke(ScriptComponent component, string method);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool IsInvoking(ScriptComponent component, string method);
    }
}
