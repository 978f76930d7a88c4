using System;
using System.Reflection;
using Kavra.Core;

namespace HotUpdateScripts.Facade
{
    public class Registered
    {
        public static string Events = "";

        public virtual void Tick() { Events += "Registered.Tick;"; }
        public void Plain() { Events += "Registered.Plain;"; }
    }

    public class DerivedRegistered : Registered
    {
        public override void Tick() { Events += "DerivedRegistered.Tick;"; }
        public new void Plain() { Events += "DerivedRegistered.Plain;"; }
        public int Counted() { Events += "DerivedRegistered.Counted;"; return 1; }
    }

    // Life-cycle entries registered with the MethodInfo of a base class, of the class itself, with a result,
    // and of a static method of another class.
    public static class Registrations
    {
        public static void Register()
        {
            var instance = new DerivedRegistered();
            LifeCycleMgr mgr = LifeCycleMgr.Instance;
            mgr.AddAwakeItem(instance, typeof(Registered).GetMethod("Plain"));
            mgr.AddAwakeItem(instance, typeof(Registered).GetMethod("Tick"));
            mgr.AddAwakeItem(instance, typeof(DerivedRegistered).GetMethod("Plain"));
            mgr.AddAwakeItem(instance, typeof(DerivedRegistered).GetMethod("Counted"));
            mgr.AddAwakeItem(instance, typeof(Registrations).GetMethod("Elsewhere", BindingFlags.NonPublic | BindingFlags.Static));
            mgr.AddAwakeItem(instance, null);
        }

        static void Elsewhere() { Registered.Events += "Registrations.Elsewhere;"; }
    }

    // Notes the engine messages it receives.
    public class Listener : Engine.ScriptComponent
    {
        public static string Events = "";

        void OnBeforeTransformParentChanged() { Events += name + ".before;"; }
        void OnTransformParentChanged() { Events += name + ".after;"; }
        void OnTransformChildrenChanged() { Events += name + ".children;"; }
        void OnCanvasHierarchyChanged() { Events += name + ".canvas;"; }
        void OnApplicationPause(bool paused) { Events += name + ".pause:" + paused + ";"; }
        void OnApplicationFocus(bool focused) { Events += name + ".focus:" + focused + ";"; }
    }

    // A bound class whose Awake fails.
    public class ThrowingAwake
    {
        void Awake() { Fail(); }
        void Fail() { throw new InvalidOperationException("awake failed"); }
    }

    public static class Wrappers
    {
        public static Engine.SceneObject NewObject(string name) { return new Engine.SceneObject(name); }
        public static Engine.Transform TransformOf(Engine.SceneObject sceneObject) { return sceneObject.transform; }
    }
}
