using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;
using Kavra.Core;

// A class of no namespace.
public static class GlobalLogger
{
    public static void Log() { Kavra.Core.Log.Print("global"); }
}

namespace HotUpdateScripts.Stacks
{
    public enum Mood { Calm }

    public struct Point
    {
        public int x;
        public void Log() { Kavra.Core.Log.Print("struct " + x); }
    }

    public class Outer
    {
        public class Inner
        {
            public class Deepest
            {
                public static void Log() { Kavra.Core.Log.Print("deepest"); }
            }
            public static void Log() { Kavra.Core.Log.Print("inner"); }
        }
    }

    public class Generic<T>
    {
        public static void Log() { Kavra.Core.Log.Print("generic class"); }
    }

    public class Base
    {
        public virtual void Log() { Kavra.Core.Log.Print("base"); }
    }

    public class Derived : Base
    {
        public override void Log() { Kavra.Core.Log.Print("override"); }
    }

    public class Disposable : IDisposable
    {
        void IDisposable.Dispose() { Kavra.Core.Log.Print("explicit"); }
    }

    public class Made
    {
        public static int made;
        static Made() { Kavra.Core.Log.Print("static constructor"); }
        public Made(int value) { Kavra.Core.Log.Print("constructor " + value); }
        public int Value
        {
            get { Kavra.Core.Log.Print("getter"); return made; }
            set { Kavra.Core.Log.Print("setter"); made = value; }
        }
        public static Made operator +(Made a, Made b) { Kavra.Core.Log.Print("operator"); return a; }
    }

    // An async state machine written by hand: the managed trace names such frames by their method.
    public struct HandMachine : IAsyncStateMachine
    {
        public void MoveNext() { Kavra.Core.Log.Print("hand machine"); }
        public void SetStateMachine(IAsyncStateMachine machine) { }
    }

    // Each shape logs once from a frame of its kind; the native test compares the caller stacks.
    public static class StackShapes
    {
        static void Parameters(int count, string name, ref int total, out string result, int[] values, string[][] jagged, Mood mood,
                               Point point, object any, Outer.Inner inner, params object[] rest)
        {
            result = name;
            Log.Print("parameters");
        }

        static void Listed(List<int> values) { Log.Print("generic parameter"); }
        static void Method<T>() { Log.Print("generic method"); }
        static void Deep(int depth)
        {
            if (depth == 0) Log.Print("recursion");
            else Deep(depth - 1);
        }
        static int Compare(int a, int b)
        {
            if (a != b) Log.Print("through the core library");
            return a.CompareTo(b);
        }
        public static void Reflected() { Log.Print("through reflection"); }
        static void Delegated() { Log.Print("through a delegate"); }
        static IEnumerable<int> Iterator()
        {
            Log.Print("iterator");
            yield return 1;
        }
        static async Task Async()
        {
            Log.Print("async");
            await Task.CompletedTask;
        }

        public static void Run(string shape)
        {
            switch (shape)
            {
                case "plain": Log.Print("plain"); break;
                case "parameters":
                    int total = 0;
                    string result;
                    Parameters(1, "n", ref total, out result, new int[0], new string[0][], Mood.Calm, new Point(), null, null);
                    break;
                case "no namespace": GlobalLogger.Log(); break;
                case "struct": new Point { x = 2 }.Log(); break;
                case "nested": Outer.Inner.Log(); break;
                case "nested twice": Outer.Inner.Deepest.Log(); break;
                case "override": ((Base)new Derived()).Log(); break;
                case "explicit interface": ((IDisposable)new Disposable()).Dispose(); break;
                case "constructors": new Made(3); break;
                case "property": var made = new Made(4); made.Value = made.Value + 1; break;
                case "operator": Made.made = (new Made(5) + new Made(6)).GetHashCode(); break;
                case "recursion": Deep(3); break;
                case "core library between": new List<int> { 2, 1 }.Sort(Compare); break;
                case "reflection": typeof(StackShapes).GetMethod("Reflected").Invoke(null, null); break;
                case "delegate": Action call = Delegated; call(); break;
                case "generic class": Generic<int>.Log(); break;
                case "generic method": Method<string>(); break;
                case "generic parameter": Listed(null); break;
                case "lambda": Action lambda = () => Log.Print("lambda"); lambda(); break;
                case "iterator": foreach (int i in Iterator()) { } break;
                case "async": Async().Wait(); break;
                case "hand machine": new HandMachine().MoveNext(); break;
                default: throw new ArgumentException("no shape " + shape);
            }
        }
    }
}
