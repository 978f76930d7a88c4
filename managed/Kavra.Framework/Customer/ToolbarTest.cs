using System;
using System.Collections.Generic;
using System.Threading.Tasks;
using Engine;
using Kavra.Core;
using Vessa;

namespace Framework.Customer
{
    // Developer test operations started by hand from a tool bar; nothing in the running game calls them.
    public static class ToolbarTest
    {
        public static readonly List<SceneObject> InstantiatedSceneObjects = new List<SceneObject>();

        // n in little-endian order, lowest byte first.
        public static byte[] toLH(int n)
        {
            return new[] { (byte)(n & 0xff), (byte)((n >> 8) & 0xff), (byte)((n >> 16) & 0xff), (byte)((n >> 24) & 0xff) };
        }

        // Four waits of two seconds of real time, each logged.
        public static async Task<bool> Test()
        {
            Engine.Debug.Log("执行开始");
            for (int i = 0; i < 4; i++)
            {
                await TimeMgr.Delay(2000);
                Engine.Debug.Log(" i = " + i);
            }
            Engine.Debug.Log("执行结束");
            return true;
        }

        public static void Test123()
        {
            Engine.Debug.Log("测试。。。");
            Log.Warning("测试 waring");
        }

#pragma warning disable 1998 // completes at once by design
        public static async Task TestFoo() { }
#pragma warning restore 1998

        const int Loops = 10000000;

        public static void TestHashSet() { TimeAddRemove("HashSet", new HashSet<object>(), new HashSet<object>()); }

        public static void TestList() { TimeAddRemove("List", new List<object>(), new List<object>()); }

        // Adding and removing one object, then the same after a membership test of another collection that
        // never holds the boxed 1.
        static void TimeAddRemove(string kind, ICollection<object> items, ICollection<object> other)
        {
            var item = new object();
            var watch = System.Diagnostics.Stopwatch.StartNew();
            for (int i = 0; i < Loops; i++)
            {
                items.Add(item);
                items.Remove(item);
            }
            Log.Print(kind + " 无判断: " + watch.ElapsedMilliseconds + " ms.");
            watch = System.Diagnostics.Stopwatch.StartNew();
            for (int i = 0; i < Loops; i++)
            {
                if (other.Contains(1)) continue;
                items.Add(item);
                items.Remove(item);
            }
            Log.Print(kind + " 有判断: " + watch.ElapsedMilliseconds + " ms.");
        }

        // The asset through the bundle manager's synchronous load, with the handle that releases it.
        public static T LoadResaa<T>(out LoadHandler handle, string resName, string package) where T : Engine.Object
        {
            return AssetComponent.Load<T>(out handle, resName, package);
        }

        // p rotated by angle degrees clockwise about (1, 1), in double precision.
        public static Vector2 VectorRotate(Vector2 p, double angle)
        {
            double radians = angle * Math.PI / 180.0;
            double cos = Math.Cos(radians), sin = Math.Sin(radians);
            double x = p.x - 1.0, y = p.y - 1.0;
            return new Vector2((float)(cos * x + sin * y + 1.0), (float)(cos * y - sin * x + 1.0));
        }
    }

    public class MsgData
    {
        public string test;
    }

    public class RespData
    {
        public MsgData msg;
        public int msgId;
        public int rcode;
        public string uid;
    }

    public class LoginErrorData
    {
        public string username;
        public string errorMsg;
    }

    public class ABase
    {
        public ABase(int i) { Log.Warning(" base i = " + i); }
    }

    public class A : ABase
    {
        public A(int i) : base(i) { Log.Warning(" A i= " + i); }
    }
}
