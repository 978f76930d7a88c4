using System;
using System.Reflection;

namespace Kavra.Core
{
    // The managed half of the dispatcher's batches (the native glue calls it; nothing here is for game code):
    // the work of managed life-cycle entries, kept in a table under small numbers, and the loop that runs the
    // consecutive entries of a pass in one call from native code instead of one call each.
    internal static class LifeCycleBatch
    {
        static Action[] s_work = new Action[256];
        static int s_used;
        static int[] s_free = new int[64];
        static int s_freeCount;
        static Exception s_failure;

        // The number of `work` when it is a System.Action; -1 for anything else.
        internal static int Add(object work)
        {
            Action action = work as Action;
            return action == null ? -1 : Put(action);
        }

        // The number of a delegate calling `method` on `target` (a static one without it); -1 when the runtime
        // cannot bind one.
        internal static int AddMethod(object target, MethodInfo method)
        {
            Action action;
            try
            {
                action = method.IsStatic ? (Action)Delegate.CreateDelegate(typeof(Action), method, false)
                                         : (Action)Delegate.CreateDelegate(typeof(Action), target, method, false);
            }
            catch (Exception)
            {
                return -1;
            }
            return action == null ? -1 : Put(action);
        }

        // The number is free for another entry; its work is no longer referenced.
        internal static void Free(int number)
        {
            if (number < 0 || number >= s_used || s_work[number] == null) return;
            s_work[number] = null;
            if (s_freeCount == s_free.Length) Array.Resize(ref s_free, s_free.Length * 2);
            s_free[s_freeCount++] = number;
        }

        // Runs the work of the numbers at `numbers` (count of them, 32-bit each) in order, and stops after an
        // entry during whose run the 32-bit count at `changes` moved (the native pass then looks again at what
        // follows). Returns how many ran; after a failure minus that (the failing one included), the exception
        // waiting in TakeFailure.
        internal static unsafe int Run(long numbers, int count, long changes)
        {
            int* at = (int*)numbers;
            int* changed = (int*)changes;
            int seen = *changed;
            int i = 0;
            try
            {
                while (i < count)
                {
                    s_work[at[i++]]();
                    if (*changed != seen) break;
                }
            }
            catch (Exception e)
            {
                s_failure = e;
                return -i;
            }
            return i;
        }

        internal static object TakeFailure()
        {
            Exception failure = s_failure;
            s_failure = null;
            return failure;
        }

        static int Put(Action action)
        {
            int number;
            if (s_freeCount > 0)
            {
                number = s_free[--s_freeCount];
            }
            else
            {
                if (s_used == s_work.Length) Array.Resize(ref s_work, s_work.Length * 2);
                number = s_used++;
            }
            s_work[number] = action;
            return number;
        }
    }
}
