using System;

namespace Kavra.Core
{
    // Values game code and the framework share: where the hot-update assembly lives, the shared empty arrays,
    // a short real-time wait for routines and the type tables the value conversions use.
    public static class ConstMgr
    {
        public const string DLLSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
        public const string PdbSourceFolder = "Assets/HotUpdateResources/Dll/Hidden~/";
        public const string DLLBytesFolder = "Assets/HotUpdateResources/Dll/";
        public const string PdbBytesFolder = "Assets/HotUpdateResources/Dll/";
        public const string ShaderVariantPath = "Assets/HotUpdateResources/Others/ShaderVariants.shadervariants";
        public const string MainHotDLLName = "HotUpdateScripts";
        public const string DLLExtension = ".dll";
        public const string PdbExtension = ".pdb";
        public const string BytesExtension = ".bytes";
        public const float Bytes2Mb = 1f / 1048576f;

        static readonly byte[] s_nullBytes = new byte[0];
        static readonly object[] s_nullObjects = new object[0];

        // One instance each for the process (of this domain); never write into them.
        public static byte[] NullBytes { get { return s_nullBytes; } }
        // The argument list of every parameterless reflective call.
        public static object[] NullObjects { get { return s_nullObjects; } }

        // Set in this order when the class is first used.
        // One millisecond of real time, not one second: routines yield it for the shortest real wait.
        public static readonly Engine.WaitRealSeconds WaitFor1Sec = new Engine.WaitRealSeconds(0.001f);
        public static readonly Type[] NumTypes =
        {
            typeof(byte), typeof(sbyte), typeof(short), typeof(ushort), typeof(int), typeof(uint),
            typeof(long), typeof(ulong), typeof(float), typeof(decimal), typeof(double),
        };
        public static readonly Type[] SystemTypes = Append(NumTypes, typeof(bool), typeof(string));
        // Every type of the engine facade's assembly, in its type order (the engine's assemblies are known by
        // holding Engine.Object, not by their names).
        public static readonly Type[] EngineTypes = typeof(Engine.Object).Assembly.GetTypes();
        public static readonly Type[] BuiltInTypes =
        {
            typeof(Engine.Vector2), typeof(Engine.Vector3), typeof(Engine.Vector4), typeof(Engine.Quaternion),
            typeof(Engine.Matrix4x4), typeof(Engine.Color), typeof(Engine.Rect), typeof(Engine.LayerMask),
        };

        static Type[] Append(Type[] head, params Type[] tail)
        {
            var all = new Type[head.Length + tail.Length];
            head.CopyTo(all, 0);
            tail.CopyTo(all, head.Length);
            return all;
        }
    }
}
