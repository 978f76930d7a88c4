using System.Runtime.CompilerServices;
using Engine;

// The in-game log viewer placed with the scene; game code opens its overlay. Main thread only.
public sealed class LogViewer : Component
{
    LogViewer() { }

    public void DoShow() { DoShowNative(objectId); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DoShowNative(ulong id);
}
