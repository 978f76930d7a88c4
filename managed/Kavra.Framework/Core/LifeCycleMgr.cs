using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // Runs the life-cycle calls of objects that get no engine callbacks of their own, in the engine's order:
    // creation, enable and start calls once (in the late update), then physics-step, per-frame and late calls
    // while their condition holds; once-tasks run once when their condition turns true, and per-frame tasks
    // under a GUID. The dispatcher is native; this is its face.
    //
    // A method is called on the entry's object without arguments, as reflection invokes it: that very
    // method, or the object's override of a virtual one; a static one without the object. A null method makes
    // an entry that runs nothing. The two-argument repeating entries run while the object's scene object is active in the
    // hierarchy, the three-argument ones while `parent`'s is.
    public sealed class LifeCycleMgr
    {
        const int Awake = 0, Enable = 1, Start = 2, Fixed = 3, Update = 4, Late = 5;

        static readonly LifeCycleMgr s_instance = new LifeCycleMgr();

        LifeCycleMgr()
        {
        }

        // Creates the dispatcher unless a live one exists.
        public static void Initialize() { InitializeNative(); }

        // The live dispatcher; null before Initialize and once it is destroyed.
        public static LifeCycleMgr Instance { get { return HasInstance() ? s_instance : null; } }

        public void AddAwakeItem(object instance, MethodInfo method) { AddEntry(Awake, instance, ActionOf(instance, method), null, false); }
        public void AddOnEnableItem(object instance, MethodInfo method) { AddEntry(Enable, instance, ActionOf(instance, method), null, false); }
        public void AddStartItem(object instance, MethodInfo method) { AddEntry(Start, instance, ActionOf(instance, method), null, false); }

        public void AddUpdateItem(object instance, MethodInfo method) { AddEntry(Update, instance, ActionOf(instance, method), null, false); }
        public void AddUpdateItem(object instance, MethodInfo method, object parent) { AddEntry(Update, instance, ActionOf(instance, method), parent, true); }
        public void AddLateUpdateItem(object instance, MethodInfo method) { AddEntry(Late, instance, ActionOf(instance, method), null, false); }
        public void AddLateUpdateItem(object instance, MethodInfo method, object parent) { AddEntry(Late, instance, ActionOf(instance, method), parent, true); }
        public void AddFixedUpdateItem(object instance, MethodInfo method) { AddEntry(Fixed, instance, ActionOf(instance, method), null, false); }
        public void AddFixedUpdateItem(object instance, MethodInfo method, object parent) { AddEntry(Fixed, instance, ActionOf(instance, method), parent, true); }

        // Tests the condition now: true runs the action at once, false queues it for the first frame whose test
        // is true. Throws ArgumentNullException for a null condition.
        public void AddOnceTaskItem(object instance, Action action, Func<bool> condition)
        {
            if (condition == null) throw new ArgumentNullException("condition");
            AddOnceTask(instance, action, condition);
        }

        // A per-frame task under a new random GUID; RemoveUpdateItem with that GUID removes it.
        public Guid AddUpdateTask(Action action) { return new Guid(AddTask(action, null, false)); }
        // Runs only while the condition holds; throws ArgumentNullException for a null condition.
        public Guid AddUpdateTask(Action action, Func<bool> condition)
        {
            if (condition == null) throw new ArgumentNullException("condition");
            return new Guid(AddTask(action, condition, true));
        }

        // Removes every entry of the object, or the task of a GUID.
        public void RemoveUpdateItem(object instance) { Remove(Update, instance); }
        public void RemoveLateUpdateItem(object instance) { Remove(Late, instance); }
        public void RemoveFixedUpdateItem(object instance) { Remove(Fixed, instance); }

        // Empties every list except the once-tasks.
        public void Reset() { ResetNative(); }

        static void Remove(int list, object instance)
        {
            if (instance is Guid)
                RemoveTask(list, ((Guid)instance).ToByteArray());
            else
                RemoveEntry(list, instance);
        }

        // The entry's work: a delegate bound to the method (virtual dispatch as reflection does it), or for a
        // method with a result, a reflective call that drops it.
        static Action ActionOf(object instance, MethodInfo method)
        {
            if (method == null) return null;
            if (method.GetParameters().Length != 0)
                throw new ArgumentException("A life-cycle method takes no parameters: " + method.Name, "method");
            if (!method.IsStatic && instance == null) return null;
            if (method.ReturnType == typeof(void))
                return method.IsStatic ? (Action)Delegate.CreateDelegate(typeof(Action), method)
                                       : (Action)Delegate.CreateDelegate(typeof(Action), instance, method);
            object target = method.IsStatic ? null : instance;
            return () => method.Invoke(target, ConstMgr.NullObjects);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitializeNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool HasInstance();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddEntry(int list, object instance, Action action, object parent, bool withParent);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddOnceTask(object instance, Action action, Func<bool> condition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern byte[] AddTask(Action action, Func<bool> condition, bool conditional);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveEntry(int list, object instance);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveTask(int list, byte[] guid);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResetNative();
    }
}
