using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // Names one started routine. Yielding it from a routine waits for that routine's end.
    public sealed class RoutineHandle
    {
        internal readonly ulong id;

        internal RoutineHandle(ulong id)
        {
            this.id = id;
        }

        public override bool Equals(object other)
        {
            var handle = other as RoutineHandle;
            return handle != null && handle.id == id;
        }

        public override int GetHashCode() { return id.GetHashCode(); }
    }

    // Starts routines on one surviving engine component, so that they outlive the objects of their callers and
    // can all be stopped at once. A routine yields null (next frame), another IEnumerator (runs nested), a
    // RoutineHandle (waits for it) or one of the engine's waits (Engine.WaitGameSeconds, WaitRealSeconds,
    // WaitPhysicsStep, WaitEndOfFrame). The manager is native; this is its face.
    public sealed class CoroutineMgr
    {
        static readonly CoroutineMgr s_instance = new CoroutineMgr();

        CoroutineMgr()
        {
        }

        // Creates the manager unless a live one exists.
        public static void Initialize() { InitializeNative(); }

        // The live manager; null before Initialize and once it is destroyed.
        public static CoroutineMgr Instance { get { return HasInstance() ? s_instance : null; } }

        // Runs the routine's first step now. Null when the engine refuses the start.
        public RoutineHandle StartCoroutine(IEnumerator routine)
        {
            if (routine == null) throw new ArgumentNullException("routine");
            ulong id = Start(routine);
            return id == 0 ? null : new RoutineHandle(id);
        }

        // Stops the routine's latest start and every other run of that enumerator.
        public void StopCoroutine(IEnumerator routine)
        {
            if (routine != null) StopEnumerator(routine);
        }

        public void StopCoroutine(RoutineHandle handle)
        {
            if (handle != null) StopHandle(handle.id);
        }

        public void StopAllCoroutines() { StopAll(); }

        // Called by the native routine runner: the interface's members, as C# code calls them.
        static bool MoveNextOf(IEnumerator routine) { return routine.MoveNext(); }
        static object CurrentOf(IEnumerator routine) { return routine.Current; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitializeNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool HasInstance();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong Start(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void StopEnumerator(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void StopHandle(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void StopAll();
    }
}
