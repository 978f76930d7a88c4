using System;
using System.Collections.Generic;

// Classes that scene files bind onto scene objects, and a log of what they saw when they woke.
namespace HotUpdateScripts.Binding
{
    public static class BindLog
    {
        static readonly List<string> lines = new List<string>();
        public static void Add(string line) { lines.Add(line); }
        public static string Joined() { return string.Join("|", lines.ToArray()); }
        public static void Clear() { lines.Clear(); }
        public static object At(System.Collections.IList list, int index) { return list[index]; }
    }

    public enum Mood { Calm = 0, Angry = 3, Sleepy = 7 }

    // One member for every kind of stored value.
    public class AllKinds
    {
        public int number;
        public double ratio;
        public string text;
        public bool flag;
        public Engine.SceneObject target;
        public Engine.Transform part;
        public Mover peer;
        public Engine.SceneObject prefab;
        public int skipped = 5;
        public List<int> ids;
        public List<string> Tags { get; set; }
        public Engine.SceneObject[] objects;
        public Engine.Color color;
        public Engine.Vector2 v2;
        public Engine.Vector3 V3 { get; set; }
        public Engine.Vector4 v4;
        public Engine.Quaternion q;
        public Engine.Matrix4x4 m4;
        public Engine.Rect r;
        public Engine.LayerMask lm;
        public Mood mood;
        public Mood moodByName;
        public static int shared;
    }

    // Ten members of common kinds, for the binding benchmark.
    public class Tuned
    {
        public int a;
        public float b;
        public double c;
        public string d;
        public bool e;
        public long f;
        public Engine.Vector2 g;
        public Engine.Vector3 h;
        public Engine.Color i;
        public Engine.Rect j;
    }

    // A script component that reports its life.
    public class Mover : Engine.ScriptComponent
    {
        public float speed;
        public int constructed;
        public Mover() { constructed++; }
        void Awake()
        {
            BindLog.Add(name + ".Awake speed=" + speed.ToString(System.Globalization.CultureInfo.InvariantCulture) +
                        " ctor=" + constructed);
        }
        void Start() { BindLog.Add(name + ".Start"); }
    }

    // Two components that need each other's values when they wake.
    public class PairA : Engine.ScriptComponent
    {
        public int value;
        public PairB partner;
        void Awake() { BindLog.Add("A.Awake partner=" + (partner == null ? "none" : partner.value.ToString())); }
    }

    public class PairB : Engine.ScriptComponent
    {
        public int value;
        public PairA partner;
        void Awake() { BindLog.Add("B.Awake partner=" + (partner == null ? "none" : partner.value.ToString())); }
    }

    // A plain class deriving from the recognised base.
    public class Counter : Kavra.Core.KBehaviour
    {
        public int start;
        public object SceneObjectSeen { get { return _sceneObject; } }
        void Awake() { BindLog.Add("Counter.Awake start=" + start); }
    }

    // Derives from a native adaptor base.
    public class Dragger : MyDarg
    {
        void Awake() { BindLog.Add("Dragger.Awake"); }
    }

    // Derives from a native base that has no adaptor here.
    public class Stick : MyJoystick
    {
    }

    // Polls for the class-binding component of its own scene object.
    public class Poller : Engine.ScriptComponent
    {
        void Update()
        {
            var bind = sceneObject.GetComponent<Kavra.Core.ClassBind>();
            BindLog.Add("poll " + (bind == null ? "gone" : "present"));
        }
    }

    // Binds a class from game code through the component's managed face.
    public static class FromCode
    {
        public static object Bind(Engine.SceneObject target, string className, bool activeAfter)
        {
            var bind = target.GetComponent<Kavra.Core.ClassBind>();
            var data = new Kavra.Core.ClassData { className = className, activeAfter = activeAfter };
            data.classNamespace = "HotUpdateScripts.Binding";
            object made = bind.AddClass(data);
            BindLog.Add("added=" + data.Added + " type=" + (data.ClassType == null ? "none" : data.ClassType.Name) +
                        " adaptor=" + (data.ClrInstance != null));
            bind.Active(data);
            BindLog.Add("activated=" + data.Activated);
            return made;
        }

        static Kavra.Core.ClassBind kept;
        public static void Keep(Engine.SceneObject target) { kept = target.GetComponent<Kavra.Core.ClassBind>(); }
        // Uses the kept component's managed face; what it throws once the component is gone.
        public static string UseKept()
        {
            try
            {
                kept.AddClass(new Kavra.Core.ClassData { className = "Mover" });
                return "no failure";
            }
            catch (NullReferenceException e)
            {
                return "NullReferenceException: " + e.Message;
            }
        }

        public static string Defaults()
        {
            var data = new Kavra.Core.ClassData();
            return data.GetClassTypeName + "," + data.activeAfter + "," + data.fields.Count;
        }
    }
}
