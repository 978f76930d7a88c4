using System;
using System.Collections.Generic;
using Engine;
using Kavra.Core;

namespace HotUpdateScripts.Redirections
{
    // What the redirection fixtures did, in order.
    public static class Trace
    {
        static readonly List<string> lines = new List<string>();
        public static void Add(string line) { lines.Add(line); }
        public static string Joined() { return string.Join("|", lines.ToArray()); }
        public static void Clear() { lines.Clear(); }
    }

    public class Counter : ScriptComponent
    {
        public int value = 1;
        public int awakes;
        public Counter() { Trace.Add(GetType().Name + ".ctor on " + sceneObject.name); }
        void Awake() { awakes++; Trace.Add(GetType().Name + ".Awake value=" + value); }
    }

    public class SpecialCounter : Counter
    {
    }

    public class Outer
    {
        public class Nested : ScriptComponent
        {
        }
    }

    // No adaptor of this base is available in this host.
    public class Dragged : MyDarg
    {
    }

    public class Selected : MyISelect
    {
    }

    public class Receiver : ScriptComponent
    {
        void Hit() { Trace.Add(sceneObject.name + ".Hit()"); }
        void Hit(int amount) { Trace.Add(sceneObject.name + ".Hit(" + amount + ")"); }
        void OnlyValue(string text) { Trace.Add(sceneObject.name + ".OnlyValue(" + text + ")"); }
        void OnlyPlain() { Trace.Add(sceneObject.name + ".OnlyPlain()"); }
        void Boom() { throw new InvalidOperationException("boom on " + sceneObject.name); }
    }

    public class Ticker : ScriptComponent
    {
        public int ticks;
        public int pings;
        void Tick() { ticks++; Trace.Add(sceneObject.name + ".Tick " + ticks); }
        void Ping() { pings++; }
        void WithArgument(int x) { Trace.Add("never " + x); }
        void Fail() { throw new InvalidOperationException("tick failed"); }
    }

    public class Copied : ScriptComponent
    {
        public int value;
        public List<int> shared = new List<int>();
        public int awakes;
        void Awake() { awakes++; Trace.Add(sceneObject.name + ".Copied.Awake value=" + value); }
    }

    // Game code calling the redirected members.
    public static class Calls
    {
        public static object Add(SceneObject target, Type type) { return target.AddComponent(type); }
        public static Counter AddCounter(SceneObject target) { return target.AddComponent<Counter>(); }
        public static Counter GetCounter(SceneObject target) { return target.GetComponent<Counter>(); }
        public static Counter GetCounterOf(Component component) { return component.GetComponent<Counter>(); }
        public static Counter[] GetCounters(SceneObject target) { return target.GetComponents<Counter>(); }
        public static Transform[] GetTransforms(SceneObject target) { return target.GetComponents<Transform>(); }
        public static Component ByName(SceneObject target, string name) { return target.GetComponent(name); }
        public static Counter[] FindCounters() { return Engine.Object.FindComponents<Counter>(); }
        public static Counter FindCounter() { return Engine.Object.FindComponent<Counter>(); }
        public static Engine.Object FindCounterByType() { return Engine.Object.FindComponent(typeof(Counter)); }

        public static void Send(SceneObject target, int spread, string method, object value, bool withValue)
        {
            var receiver = MessageReceiver.Optional;
            switch (spread)
            {
                case 0: if (withValue) target.SendMessage(method, value, receiver); else target.SendMessage(method, receiver); break;
                case 1: if (withValue) target.SendMessageUp(method, value, receiver); else target.SendMessageUp(method, receiver); break;
                default: if (withValue) target.SendMessageDown(method, value, receiver); else target.SendMessageDown(method, receiver); break;
            }
        }
        public static void SendFromComponent(Component from, string method, object value) { from.SendMessage(method, value, MessageReceiver.Optional); }

        public static void Invoke(ScriptComponent c, string method, float delay) { c.Invoke(method, delay); }
        public static void Repeat(ScriptComponent c, string method, float delay, float interval) { c.InvokeRepeating(method, delay, interval); }
        public static void Cancel(ScriptComponent c, string method) { if (method == null) c.CancelInvoke(); else c.CancelInvoke(method); }
        public static bool Pending(ScriptComponent c, string method) { return method == null ? c.IsInvoking() : c.IsInvoking(method); }

        public static Engine.Object Clone(Engine.Object original, int shape, Transform parent)
        {
            switch (shape)
            {
                case 1: return Engine.Object.Clone(original);
                case 2: return Engine.Object.Clone(original, parent);
                case 3: return Engine.Object.Clone(original, parent, true);
                case 4: return Engine.Object.Clone(original, new Vector3(1, 2, 3), Quaternion.Identity);
                case 5: return Engine.Object.Clone(original, new Vector3(1, 2, 3), Quaternion.Identity, parent);
                default: return Engine.Object.Clone(original, new Vector3(1, 2, 3), parent);
            }
        }
        public static SceneObject CloneGeneric(SceneObject original, int shape, Transform parent)
        {
            switch (shape)
            {
                case 1: return Engine.Object.Clone(original);
                case 2: return Engine.Object.Clone(original, parent);
                case 3: return Engine.Object.Clone(original, parent, false);
                case 4: return Engine.Object.Clone(original, new Vector3(1, 2, 3), Quaternion.Identity);
                default: return Engine.Object.Clone(original, new Vector3(1, 2, 3), Quaternion.Identity, parent);
            }
        }
        public static Copied CloneCopied(Copied original) { return Engine.Object.Clone(original); }
        public static Transform CloneTransform(Transform original) { return Engine.Object.Clone(original); }

        public static void Logs()
        {
            Log.Print("plain");
            Log.Print((object)"object");
            Log.PrintWarning("warned");
            Log.Warning("careful");
            Log.Highlight("bright");
            Log.PrintError("failed");
            Log.Error("broken");
            Debug.Log("engine");
            Debug.LogError(null);
        }
    }
}

namespace HotUpdateScripts.Redirections
{
    // Nullable values without a value read as their defaults and keep having none.
    public static class Nullables
    {
        public static string Defaults()
        {
            uint? u = null;
            ulong? l = null;
            bool? b = null;
            return u.GetValueOrDefault() + " " + l.GetValueOrDefault() + " " + b.GetValueOrDefault() + " " +
                   u.HasValue + " " + l.HasValue + " " + b.HasValue;
        }
    }
}

namespace HotUpdateScripts.Redirections
{
    // Loops of game code for the benchmarks.
    public static class Loops
    {
        public static int GetCounters(SceneObject target, int times)
        {
            int found = 0;
            for (int i = 0; i < times; i++)
                if ((object)target.GetComponent<Counter>() != null) found++;
            return found;
        }
        public static int GetClassBinds(SceneObject target, int times)
        {
            int found = 0;
            for (int i = 0; i < times; i++)
                if ((object)target.GetComponent<ClassBind>() != null) found++;
            return found;
        }
        public static void SendDown(SceneObject root) { root.SendMessageDown("Ping", MessageReceiver.Optional); }
    }
}
