using System;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // One use of one of ThreadMgr's slots; awaitable with `await`. It reads completed once its action has run
    // (also for an awaiter kept after that, whatever later uses of the slot do), and GetResult rethrows what the
    // action threw. A default awaiter has no slot and reads completed.
    public struct ThreadTaskAwaiter : INotifyCompletion
    {
        public readonly int Index;
        readonly int generation;
        readonly bool hasSlot;

        internal ThreadTaskAwaiter(long packed)
        {
            Index = (int)(packed & 0xffffffffL);
            generation = (int)(packed >> 32);
            hasSlot = true;
        }

        public ThreadTaskAwaiter GetAwaiter() { return this; }

        public bool IsCompleted { get { return !hasSlot || UseIsCompleted(Index, generation); } }

        // Runs on the thread that completes the slot, or at once when it has completed already.
        public void OnCompleted(Action continuation)
        {
            if (continuation == null) throw new ArgumentNullException("continuation");
            if (hasSlot) UseOnCompleted(Index, generation, continuation);
            else continuation();
        }

        public void GetResult()
        {
            if (hasSlot) UseGetResult(Index, generation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool UseIsCompleted(int index, int generation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UseOnCompleted(int index, int generation, Action continuation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UseGetResult(int index, int generation);
    }
}
