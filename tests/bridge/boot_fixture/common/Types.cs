using System;
using System.Collections.Generic;

namespace Kavra.Core
{
    // The base the native side recognises by name.
    public class KBehaviour
    {
        protected object _sceneObject;
        public virtual void Check() { }
        public void ResetKBehaviour() { _sceneObject = null; }
    }
}

namespace HotUpdateScripts
{
    public enum Small : sbyte { Minus = -1, Zero = 0, Max = 127 }
    public enum Wide : uint { None = 0, All = 4294967295 }
    public enum Long : long { Low = -5000000000, High = 5000000000 }
    public enum Plain { First, Second, Third }

    public class Player : Kavra.Core.KBehaviour
    {
        public int level;
        public float speed;
        public string title;
        public decimal gold;
        public List<int> scores;
        public int[] slots;
        public List<Player> friends;
        public Enemy[] enemies;
        public Plain plain;
    }

    public class Enemy
    {
        public int hp;
    }

    public class IntList : List<int>
    {
    }

    public class Holder<T>
    {
        public T[] items = null;
    }

    // Collection fields of every shape the value tools meet: arrays and lists of numbers, enums, texts,
    // classes and structs, and the shapes they refuse or leave to reflection.
    public class Collections
    {
        public int[] ints;
        public List<int> intList;
        public float[] floats;
        public List<double> doubles;
        public Plain[] plains;
        public List<Small> smalls;
        public string[] texts;
        public List<string> textList;
        public Engine.Vector3[] vectors;
        public List<Engine.Vector3> vectorList;
        public Enemy[] enemies;
        public List<Enemy> enemyList;
        public object[] anything;
        public List<object> anythingList;
        public static int[] shared;
        public int[,] grid;
        public int[][] jagged;
        public List<List<int>> nested;
        public int?[] maybe;
        public Dictionary<string, int> map;
        public IntList derived;
        public IList<int> contract;
        public int single;
    }

    public class Boss : Enemy
    {
    }

    public class Overloaded
    {
        public void Twice(int a) { }
        public void Twice(string a) { }
        public void Once(int a, string b) { }
        public static int Square(int x) { return x * x; }
    }

    public class Hero : Engine.ScriptComponent
    {
    }

    // Compares by a key, so that equality is the instance's own.
    public class Keyed
    {
        public int key;
        public override bool Equals(object other) { var k = other as Keyed; return k != null && k.key == key; }
        public override int GetHashCode() { return key; }
    }
}

namespace HotUpdateScripts
{
    // Looks at values for the tests, culture-free.
    public static class Inspect
    {
        public static bool NullAt(System.Array array, int index) { return array.GetValue(index) == null; }
        // "Type: item, item": each item's type and culture-free text.
        public static string Items(object collection)
        {
            if (collection == null) return "null";
            var parts = new List<string>();
            foreach (object item in (System.Collections.IEnumerable)collection)
                parts.Add(item == null ? "null" : item.GetType().Name + " " + Invariant(item));
            return collection.GetType() + ": " + string.Join(", ", parts.ToArray());
        }
        public static string Invariant(object value)
        {
            var formattable = value as System.IFormattable;
            return formattable != null ? formattable.ToString(null, System.Globalization.CultureInfo.InvariantCulture) : "" + value;
        }
    }
}

namespace HotUpdateScripts
{
    public static class Tasks
    {
        // Leaves a faulted task nobody observes and collects it, so the task library reports it.
        public static void LeakFaultedTask(string message)
        {
            Fault(message);
            for (int i = 0; i < 2; i++)
            {
                System.GC.Collect();
                System.GC.WaitForPendingFinalizers();
            }
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void Fault(string message)
        {
            var source = new System.Threading.Tasks.TaskCompletionSource<int>();
            source.SetException(new System.InvalidOperationException(message));
        }
    }
}

namespace HotUpdateScripts
{
    public static class TaskHandlers
    {
        // How many handlers the task library's unobserved-exception event has in this domain.
        public static int Count()
        {
            const System.Reflection.BindingFlags flags = System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Public;
            foreach (var field in typeof(System.Threading.Tasks.TaskScheduler).GetFields(flags))
            {
                if (field.FieldType != typeof(System.EventHandler<System.Threading.Tasks.UnobservedTaskExceptionEventArgs>)) continue;
                var handlers = (System.Delegate)field.GetValue(null);
                return handlers == null ? 0 : handlers.GetInvocationList().Length;
            }
            return -1;
        }
    }
}
