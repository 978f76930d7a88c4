using System;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The managed face of the class-binding component: game code may bind classes onto the component's scene
    // object itself. The work is native.
    public sealed class ClassBind : Engine.Component
    {
        public static readonly Type ComponentType = typeof(Engine.ScriptComponent);
        // The interface of every adaptor face, and the face of the script components' adaptor.
        public static readonly Type AdapterInterfaceType = typeof(IHotAdaptor);
        public static readonly Type HotComponentAdapterType = typeof(HotComponentAdapter.Adaptor);
        public static readonly Type HotInstanceType = typeof(object);
        public static readonly Type AppdomainType = typeof(AppDomain);

        internal ClassBind() { }

        // Creates the class's instance in a disabled adaptor on this scene object; null when the class is
        // missing or has no adaptor (logged).
        public object AddClass(ClassData classData)
        {
            if (classData == null) throw new ArgumentNullException("classData");
            object instance = AddClassNative(this, classData);
            if (instance != null) classData.ClassType = instance.GetType();
            return instance;
        }

        // Wakes and enables the adaptor made by AddClass (unless activeAfter is off), then removes this
        // component at the end of the frame.
        public void Active(ClassData classData)
        {
            if (classData == null) throw new ArgumentNullException("classData");
            ActiveNative(this, classData);
        }

        // Binds the component's own entries now, unless a binding run covered it already.
        public void BindSelf() { BindSelfNative(this); }

        public void Remove() { Destroy(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern object AddClassNative(ClassBind self, ClassData classData);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ActiveNative(ClassBind self, ClassData classData);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void BindSelfNative(ClassBind self);
    }
}
