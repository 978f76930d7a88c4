using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;

namespace Kavra.Core
{
    public static class TimeMgr
    {
        // Completes after `delayInMs` milliseconds of real time. Awaited on the main thread it resumes on the main
        // thread, in a later frame; elsewhere it completes on the native timer thread. A negative delay gives a
        // task that has failed with ArgumentOutOfRangeException.
        public static Task Delay(int delayInMs)
        {
            var completion = new Completion();
            StartDelay(delayInMs, completion.Complete);
            return completion.Source.Task;
        }

        sealed class Completion
        {
            internal readonly TaskCompletionSource<bool> Source = new TaskCompletionSource<bool>();

            internal void Complete(Exception failure)
            {
                if (failure == null) Source.TrySetResult(true);
                else Source.TrySetException(failure);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void StartDelay(int delayInMs, Action<Exception> done);
    }
}
