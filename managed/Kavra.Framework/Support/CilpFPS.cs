using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;

// Spreads a long series of calls over frames, num calls per frame, as routines of this component. The first
// call runs inside AddFPS. Runs are keyed 0, 1, 2 … in the order they were added. Main thread only.
public sealed class CilpFPS : Component
{
    CilpFPS() { }

    // The key the next run gets.
    public int id { get { return GetId(objectId); } }

    // action(i) for i = 0 … max-1.
    public void AddFPS(int max, int num, Action<int> action) { AddRange(objectId, max, num, action); }

    // action(item) for each item, walked with the list's own enumerator: changing the list during the run
    // ends the run with the enumerator's error.
    public void AddFPS<T>(List<T> list, int num, Action<T> action)
    {
        if (list == null) throw new ArgumentNullException("list");
        if (action == null) throw new ArgumentNullException("action");
        IEnumerator<T> items = ((IEnumerable<T>)list).GetEnumerator();
        AddList(objectId, num, () =>
        {
            if (!items.MoveNext()) return false;
            action(items.Current);
            return true;
        });
    }

    // Stops the run of that key; nothing for an unknown key.
    public void StopFPS(int name) { StopFPSNative(objectId, name); }

    // Whether the run of that key is still going.
    public bool IsRunning(int name) { return IsRunningNative(objectId, name); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetId(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddRange(ulong id, int max, int num, Action<int> action);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddList(ulong id, int num, Func<bool> next);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void StopFPSNative(ulong id, int name);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsRunningNative(ulong id, int name);
}
