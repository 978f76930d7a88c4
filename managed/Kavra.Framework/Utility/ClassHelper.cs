using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Xml.Serialization;
using Kavra.Core;

namespace Framework.Utility.Helper
{
    // Type discovery, deep copies and serialisation of the game's own objects.
    public static class ClassHelper
    {
        const string GameAssembly = "HotUpdateScripts";

        // Whether `type` is `generic` or derives from or implements it, generic definitions compared open.
        public static bool HasImplementedRawGeneric(Type type, Type generic)
        {
            if (type == null || generic == null) return false;
            foreach (Type face in type.GetInterfaces())
                if (Definition(face) == generic) return true;
            for (Type t = type; t != null && t != typeof(object); t = t.BaseType)
                if (Definition(t) == generic) return true;
            return false;
        }

        // The concrete classes of baseclass's own assembly that derive from it, in the assembly's order.
        public static Type[] GetAllDerivedTypes(Type baseclass) { return DerivedIn(baseclass.Assembly.GetTypes(), baseclass); }

        // The same over the game's assembly in this domain.
        public static Type[] GetAllDerivedTypesIL(Type baseclass)
        {
            Assembly game = AppDomain.CurrentDomain.GetAssemblies().FirstOrDefault(a => a.GetName().Name == GameAssembly);
            return game == null ? new Type[0] : DerivedIn(game.GetTypes(), baseclass);
        }

        public static IEnumerable<T> CreateAllDerivedClass<T>() { return Create<T>(GetAllDerivedTypes(typeof(T))); }
        public static IEnumerable<T> CreateAllDerivedClass<T>(Type baseclass) { return Create<T>(GetAllDerivedTypes(baseclass)); }
        public static IEnumerable<T> CreateAllDerivedClassIL<T>() { return Create<T>(GetAllDerivedTypesIL(typeof(T))); }
        public static IEnumerable<T> CreateAllDerivedClassIL<T>(Type baseclass) { return Create<T>(GetAllDerivedTypesIL(baseclass)); }

        // A copy of t's object graph: texts and values as they are; objects made with their parameterless
        // constructor and every instance field (of the type and its bases) copied; arrays element by element.
        // An object met twice is copied once, so cycles and shared parts keep their shape. Statics are left
        // alone. A field that cannot be copied keeps the new object's value.
        public static T DeepCopy<T>(T t)
        {
            if ((object)t == null) throw new NullReferenceException("DeepCopy of null.");
            return (T)Copy(t, new Dictionary<object, object>(ReferenceComparer.Instance));
        }

        // c in the runtime's binary format, as Base64; "" (with the error logged) on failure.
        public static string StartSerializer<T>(T c)
        {
            try
            {
                using (var stream = new MemoryStream())
                {
                    new BinaryFormatter().Serialize(stream, c);
                    return Convert.ToBase64String(stream.ToArray());
                }
            }
            catch (Exception e)
            {
                Log.PrintError(e.Message);
                return "";
            }
        }

        // The reverse of StartSerializer. Only data this program writes is read back: primitive values, texts,
        // the generic collections, and serialisable types of the game and the facades; any other type in the
        // stream is refused. A failure (the cast to T included) is logged and gives the default.
        public static T StartDeserialize<T>(string text)
        {
            try
            {
                using (var stream = new MemoryStream(Convert.FromBase64String(text)))
                {
                    var formatter = new BinaryFormatter { Binder = new AllowedTypes() };
                    object value = formatter.Deserialize(stream);
                    return value == null ? default(T) : (T)value;
                }
            }
            catch (Exception e)
            {
                Log.PrintError(e.Message);
                return default(T);
            }
        }

        // c written by the XML serializer of its own type to a new file at path; a failure is logged.
        public static void StartXmlSerializer<T>(T c, string path)
        {
            try
            {
                using (var stream = new FileStream(path, FileMode.Create, FileAccess.Write))
                    new XmlSerializer(c.GetType()).Serialize(stream, c);
            }
            catch (Exception e)
            {
                Log.PrintError(e.Message);
            }
        }

        static Type Definition(Type t) { return t.IsGenericType ? t.GetGenericTypeDefinition() : t; }

        static Type[] DerivedIn(Type[] types, Type baseclass)
        {
            return types.Where(t => t.IsClass && !t.IsAbstract && HasImplementedRawGeneric(t, baseclass)).ToArray();
        }

        static IEnumerable<T> Create<T>(Type[] types)
        {
            foreach (Type type in types) yield return (T)Activator.CreateInstance(type);
        }

        static object Copy(object value, Dictionary<object, object> copies)
        {
            if (value == null || value is string || value.GetType().IsValueType) return value;
            object copy;
            if (copies.TryGetValue(value, out copy)) return copy;
            var array = value as Array;
            if (array != null)
            {
                Array target = (Array)array.Clone();  // same shape and bounds
                copies[value] = target;
                if (array.Rank == 1)
                    for (int i = array.GetLowerBound(0); i <= array.GetUpperBound(0); i++)
                        target.SetValue(Copy(array.GetValue(i), copies), i);
                return target;
            }
            Type type = value.GetType();
            copy = Activator.CreateInstance(type, true);
            copies[value] = copy;
            const BindingFlags Fields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            for (Type t = type; t != null && t != typeof(object); t = t.BaseType)
            {
                foreach (FieldInfo field in t.GetFields(Fields))
                {
                    try
                    {
                        field.SetValue(copy, Copy(field.GetValue(value), copies));
                    }
                    catch (Exception)
                    {
                        // keeps the new object's own value
                    }
                }
            }
            return copy;
        }

        sealed class ReferenceComparer : IEqualityComparer<object>
        {
            internal static readonly ReferenceComparer Instance = new ReferenceComparer();
            public new bool Equals(object a, object b) { return ReferenceEquals(a, b); }
            public int GetHashCode(object o) { return System.Runtime.CompilerServices.RuntimeHelpers.GetHashCode(o); }
        }

        sealed class AllowedTypes : SerializationBinder
        {
            static readonly string[] OwnAssemblies = { GameAssembly, "Kavra.Framework", "Engine" };

            public override Type BindToType(string assemblyName, string typeName)
            {
                // Assemblies loaded from bytes are found by their simple name among those already loaded.
                Type type = Type.GetType(typeName + ", " + assemblyName, LoadedAssembly,
                                         (assembly, name, ignoreCase) => assembly != null
                                             ? assembly.GetType(name, false, ignoreCase)
                                             : Type.GetType(name, false, ignoreCase),
                                         false);
                if (type == null || !Allowed(type))
                    throw new SerializationException("The type " + typeName + " is not allowed in this data.");
                return type;
            }

            static Assembly LoadedAssembly(AssemblyName name)
            {
                return AppDomain.CurrentDomain.GetAssemblies().FirstOrDefault(a => a.GetName().Name == name.Name);
            }

            static bool Allowed(Type type)
            {
                if (type.IsArray) return Allowed(type.GetElementType());
                if (type.IsGenericType && !type.IsGenericTypeDefinition)
                    return Allowed(type.GetGenericTypeDefinition()) && type.GetGenericArguments().All(Allowed);
                if (type.IsPrimitive || type == typeof(string) || type == typeof(decimal) || type == typeof(DateTime) ||
                    type == typeof(TimeSpan) || type == typeof(Guid))
                    return true;
                string owner = type.Assembly.GetName().Name;
                if (owner == "mscorlib") return type.Namespace == "System.Collections.Generic";
                return OwnAssemblies.Contains(owner) && (type.IsSerializable || type.IsEnum);
            }
        }
    }
}
