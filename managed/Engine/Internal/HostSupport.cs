using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;

namespace Engine.Internal
{
    // Helpers the native host calls. Nothing here is for game code.
    internal static class HostSupport
    {
        const int MaxChain = 32;

        // The exception and its inner chain, flattened for the host: per exception its type, message, stack
        // trace, the number of Data entries, then each entry's key and value (null stays null). Never throws.
        internal static string[] DescribeException(Exception e)
        {
            var parts = new List<string>();
            for (int depth = 0; e != null && depth < MaxChain; depth++, e = Inner(e))
            {
                parts.Add(e.GetType().FullName);
                parts.Add(Message(e));
                parts.Add(Trace(e));
                var data = new List<string>();
                try
                {
                    foreach (DictionaryEntry entry in e.Data)
                    {
                        data.Add(Text(entry.Key));
                        data.Add(entry.Value == null ? null : Text(entry.Value));
                    }
                }
                catch (Exception)
                {
                }
                parts.Add((data.Count / 2).ToString(CultureInfo.InvariantCulture));
                parts.AddRange(data);
            }
            return parts.ToArray();
        }

        // The text of a log message: null stays null (the native log writes "Null"), numbers are culture-free.
        internal static string MessageText(object message)
        {
            if (message == null) return null;
            var formattable = message as IFormattable;
            return formattable != null ? formattable.ToString(null, CultureInfo.InvariantCulture) : message.ToString();
        }

        // The managed call stack of the game code that called into the facades: frames of the assemblies named
        // in `skipped` ("|"-separated: the facades and the core library) are left out. File and line appear
        // when the symbols were loaded.
        internal static string CallerStackTrace(string skipped)
        {
            string[] names = (skipped ?? "").Split('|');
            var text = new System.Text.StringBuilder();
            System.Diagnostics.StackFrame[] frames = new System.Diagnostics.StackTrace(true).GetFrames();
            if (frames != null)
                foreach (var frame in frames)
                {
                    var method = frame.GetMethod();
                    Type owner = method != null ? method.DeclaringType : null;
                    if (owner == null || Array.IndexOf(names, SimpleName(owner.Assembly)) >= 0) continue;
                    if (text.Length > 0) text.Append('\n');
                    text.Append(new System.Diagnostics.StackTrace(frame).ToString().TrimEnd());
                }
            return text.ToString();
        }

        // An assembly's simple name, as GetName().Name gives it, read off its display name: building an
        // AssemblyName (code base, encodings, culture) is a good part of the first log line's cost in a new
        // domain. Plain loops, since the string search helpers would be first uses too.
        static string SimpleName(System.Reflection.Assembly assembly)
        {
            const string version = ", Version=";
            string full = assembly.FullName;
            if (full.Length == 0 || full[0] == '"') return assembly.GetName().Name;
            for (int i = 0; i < full.Length; i++)
                if (full[i] == '\\') return assembly.GetName().Name;
            for (int at = full.Length - version.Length; at > 0; at--)
            {
                int k = 0;
                while (k < version.Length && full[at + k] == version[k]) k++;
                if (k == version.Length) return full.Substring(0, at);
            }
            return assembly.GetName().Name;
        }

        // Calls target's first one-parameter method of that name (inherited ones included) with value, which
        // converts as a managed call would; what the method throws leaves here unwrapped.
        internal static void CallWithValue(object target, string method, object value)
        {
            const System.Reflection.BindingFlags all = System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.DeclaredOnly;
            for (Type type = target.GetType(); type != null; type = type.BaseType)
                foreach (var m in type.GetMethods(all))
                {
                    if (m.Name != method || m.GetParameters().Length != 1) continue;
                    try
                    {
                        m.Invoke(m.IsStatic ? null : target, new[] { value });
                    }
                    catch (System.Reflection.TargetInvocationException e)
                    {
                        System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                    }
                    return;
                }
        }

        // Copies one Data entry of a native error onto the managed exception that carries it.
        internal static void AddData(Exception e, string key, string value)
        {
            try { e.Data[key] = value; } catch (Exception) { }
        }

        static Exception Inner(Exception e)
        {
            try { return e.InnerException; } catch (Exception) { return null; }
        }

        static string Message(Exception e)
        {
            try { return e.Message; } catch (Exception) { return ""; }
        }

        static string Trace(Exception e)
        {
            try { return e.StackTrace; } catch (Exception) { return ""; }
        }

        static string Text(object value)
        {
            try
            {
                var formattable = value as IFormattable;
                return formattable != null ? formattable.ToString(null, CultureInfo.InvariantCulture) : value.ToString();
            }
            catch (Exception)
            {
                return "";
            }
        }
    }
}
