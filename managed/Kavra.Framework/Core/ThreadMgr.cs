using System;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // Runs actions later, after a delay in seconds of game time, on the main thread or on the thread pool. Each
    // queued action holds one of MaxSize slots until it has run; the returned awaiter resumes its awaiting
    // caller then, on the thread the action ran on. The scheduler is native; this is its face.
    public static class ThreadMgr
    {
        public const int MaxSize = 10000;

        // Registers the per-frame drain with LifeCycleMgr and activates it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Initialize();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Activate();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Deactivate();
        // Removes the drain from LifeCycleMgr; queued actions and taken slots stay.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Stop();

        // Runs in the first drain at least `time` seconds of game time after the last one (0: the next frame).
        // Throws "ThreadMgr: ThreadTaskAwaiter is full!" when every slot is taken.
        public static ThreadTaskAwaiter QueueOnMainThread(Action action, float time = 0)
        {
            return new ThreadTaskAwaiter(Queue(action, time, true));
        }

        public static ThreadTaskAwaiter QueueOnMainThread<T>(Action<T> action, T p, float time = 0)
        {
            return QueueOnMainThread(action == null ? (Action)null : () => action(p), time);
        }

        public static ThreadTaskAwaiter QueueOnMainThread(Action<object> action, object p)
        {
            return QueueOnMainThread<object>(action, p, 0);
        }

        // As QueueOnMainThread, the action being started on the thread pool.
        public static ThreadTaskAwaiter QueueOnOtherThread(Action action, float time = 0)
        {
            return new ThreadTaskAwaiter(Queue(action, time, false));
        }

        public static ThreadTaskAwaiter QueueOnOtherThread<T>(Action<T> action, T p, float time = 0)
        {
            return QueueOnOtherThread(action == null ? (Action)null : () => action(p), time);
        }

        // The lowest free slot, taken.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetIndex();
        // Completes the slot's use in flight; nothing for an index outside 0..MaxSize-1 or a free slot.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetCompleted(int index);

        // The slot and its use's generation, packed: index in the low 32 bits.
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long Queue(Action action, float time, bool mainThread);
    }
}
