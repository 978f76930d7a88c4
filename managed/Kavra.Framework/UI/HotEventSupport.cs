using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.ExceptionServices;

namespace Kavra.Zell.Runtime.Core.Internal
{
    // Reflection that the native hot events need and only the runtime has: declared methods with their
    // parameter names, and calls with an argument array that the caller keeps. Nothing here is for game code.
    internal static class HotEventSupport
    {
        // Declared-only, instance, static, public and non-public (62): inherited methods are left out.
        const BindingFlags Declared = BindingFlags.DeclaredOnly | BindingFlags.Instance | BindingFlags.Static |
            BindingFlags.Public | BindingFlags.NonPublic;

        // For each declared method in reflection order: name, "1" when generic else "0", the parameter count,
        // then type full name and name of each parameter. Null when no loaded assembly defines the type.
        internal static string DeclaredMethods(string typeName)
        {
            Type type = Kavra.Core.Internal.ToolsSupport.Resolve(typeName);
            if (type == null) return null;
            var flat = new List<string>();
            foreach (MethodInfo method in type.GetMethods(Declared))
            {
                ParameterInfo[] parameters = method.GetParameters();
                flat.Add(method.Name);
                flat.Add(method.IsGenericMethod ? "1" : "0");
                flat.Add(parameters.Length.ToString(System.Globalization.CultureInfo.InvariantCulture));
                foreach (ParameterInfo p in parameters)
                {
                    flat.Add(TypeName(p.ParameterType));
                    flat.Add(p.Name ?? "");
                }
            }
            return string.Join(Separator, flat);
        }

        // Type full name and name of each parameter of the type's one public method of that name; null when
        // there is none. Several public methods of that name throw AmbiguousMatchException.
        internal static string Parameters(string typeName, string methodName)
        {
            Type type = Kavra.Core.Internal.ToolsSupport.Resolve(typeName);
            MethodInfo method = type != null ? type.GetMethod(methodName) : null;
            if (method == null) return null;
            var flat = new List<string>();
            foreach (ParameterInfo p in method.GetParameters())
            {
                flat.Add(TypeName(p.ParameterType));
                flat.Add(p.Name ?? "");
            }
            return string.Join(Separator, flat);
        }

        // Fields of the results above are joined by the unit separator, which no name holds.
        const string Separator = "\u001f";

        static string TypeName(Type type) { return type.FullName ?? type.Name; }

        internal static object[] NewArguments(int count) { return count == 0 ? Empty : new object[count]; }

        internal static void SetArgument(object[] arguments, int index, object value) { arguments[index] = value; }

        // The full name of the value's own type; "null" for null.
        internal static string TypeOf(object value) { return value == null ? "null" : TypeName(value.GetType()); }

        internal static bool IsEnum(string typeName)
        {
            Type type = Kavra.Core.Internal.ToolsSupport.Resolve(typeName);
            return type != null && type.IsEnum;
        }

        static readonly object[] Empty = new object[0];

        // Calls the method of that name taking as many parameters as `arguments` holds, declared by the type or
        // a base, on `instance` (none for a static one); nothing happens (null) when there is no such type or
        // method, as with the tools' calls by name. What the method throws reaches the caller unwrapped.
        internal static object Invoke(string typeName, string methodName, object instance, object[] arguments)
        {
            Type type = Kavra.Core.Internal.ToolsSupport.Resolve(typeName);
            if (type == null) return null;
            int count = arguments == null ? 0 : arguments.Length;
            for (Type t = type; t != null; t = t.BaseType)
                foreach (MethodInfo method in t.GetMethods(Declared))
                {
                    if (method.Name != methodName || method.IsGenericMethodDefinition || method.GetParameters().Length != count) continue;
                    try
                    {
                        return method.Invoke(method.IsStatic ? null : instance, arguments);
                    }
                    catch (TargetInvocationException e)
                    {
                        ExceptionDispatchInfo.Capture(e.InnerException ?? e).Throw();
                        throw;
                    }
                }
            return null;
        }
    }
}
