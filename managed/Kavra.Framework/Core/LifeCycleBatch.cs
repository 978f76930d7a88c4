using System;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;

namespace Kavra.Core
{
    // The managed half of the dispatcher's batches (the native glue calls it; nothing here is for game code):
    // the work of managed life-cycle entries, kept in a table under small numbers, and the loop that runs the
    // consecutive entries of a pass in one call from native code instead of one call each. An entry is its
    // receiver and a call shared by every entry of the same method, so a pass reads little besides the
    // receivers themselves.
    internal static class LifeCycleBatch
    {
        static readonly object s_anchor = new object();
        static readonly Action<object> s_invokeAction = work => ((Action)work)();
        static readonly Dictionary<MethodInfo, Action<object>> s_calls = new Dictionary<MethodInfo, Action<object>>();
        static object[] s_receivers = new object[256];
        static Action<object>[] s_work = new Action<object>[256];
        static int s_used;
        static int[] s_free = new int[64];
        static int s_freeCount;
        static Exception s_failure;

        // The number of `work` when it is a System.Action; -1 for anything else.
        internal static int Add(object work)
        {
            Action action = work as Action;
            return action == null ? -1 : Put(action, s_invokeAction);
        }

        // The number of a delegate calling `method` on `target` (a static one without it); -1 when the runtime
        // cannot bind one.
        internal static int AddMethod(object target, MethodInfo method)
        {
            Action<object> call;
            if (!s_calls.TryGetValue(method, out call))
            {
                call = CallOf(method);
                if (call == null) return -1;
                s_calls.Add(method, call);
            }
            return Put(method.IsStatic ? null : target, call);
        }

        // The number is free for another entry; its work is no longer referenced.
        internal static void Free(int number)
        {
            if (number < 0 || number >= s_used || s_work[number] == null) return;
            s_work[number] = null;
            s_receivers[number] = null;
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
            // Only a change (which ends the run) can grow the tables or free a number of this run.
            Action<object>[] work = s_work;
            object[] receivers = s_receivers;
            int i = 0;
            try
            {
                while (i < count)
                {
                    int number = at[i++];
                    work[number](receivers[number]);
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

        static int Put(object receiver, Action<object> call)
        {
            int number;
            if (s_freeCount > 0)
            {
                number = s_free[--s_freeCount];
            }
            else
            {
                if (s_used == s_work.Length)
                {
                    Array.Resize(ref s_work, s_work.Length * 2);
                    Array.Resize(ref s_receivers, s_receivers.Length * 2);
                }
                number = s_used++;
            }
            s_receivers[number] = receiver;
            s_work[number] = call;
            return number;
        }

        // One call for every receiver of `method`: the method bound without its receiver, which each run passes.
        // The method is the one the receiver's class uses (the native side looked it up from there), so the
        // call needs no virtual dispatch of its own. Null when the runtime cannot bind it.
        static Action<object> CallOf(MethodInfo method)
        {
            try
            {
                if (method.IsStatic)
                {
                    var alone = (Action)Delegate.CreateDelegate(typeof(Action), method, false);
                    if (alone == null) return null;
                    return receiver => alone();
                }
                if (method.DeclaringType.IsValueType || method.DeclaringType.ContainsGenericParameters) return null;
                return Emitted(method) ?? Opened(method);
            }
            catch (Exception)
            {
                return null;
            }
        }

        // A small method of its own that casts the receiver and calls `method` directly: one delegate call per
        // run instead of two. Null when the runtime cannot emit it.
        static Action<object> Emitted(MethodInfo method)
        {
            try
            {
                // Closed over an object it ignores: the runtime calls such a delegate like an instance method,
                // without moving the arguments.
                var call = new DynamicMethod("Call" + method.Name, null, new[] { typeof(object), typeof(object) },
                                             method.DeclaringType, true);
                ILGenerator il = call.GetILGenerator();
                il.Emit(OpCodes.Ldarg_1);
                il.Emit(OpCodes.Castclass, method.DeclaringType);
                il.Emit(OpCodes.Call, method);
                il.Emit(OpCodes.Ret);
                return (Action<object>)call.CreateDelegate(typeof(Action<object>), s_anchor);
            }
            catch (Exception)
            {
                return null;
            }
        }

        static Action<object> Opened(MethodInfo method)
        {
            MethodInfo make = typeof(Open<>).MakeGenericType(method.DeclaringType)
                                            .GetMethod("Make", BindingFlags.Static | BindingFlags.NonPublic);
            return (Action<object>)make.Invoke(null, new object[] { method });
        }

        static class Open<T> where T : class
        {
            static Action<object> Make(MethodInfo method)
            {
                var open = (Action<T>)Delegate.CreateDelegate(typeof(Action<T>), null, method, false);
                if (open == null) return null;
                return receiver => open((T)receiver);
            }
        }
    }
}
