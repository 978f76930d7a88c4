using System;
using System.Runtime.CompilerServices;

namespace Kavra.Interface
{
    // What the registration steps teach one domain. The steps write here; the native host reads the result
    // once they have run and keeps it with the domain. Managed types are real runtime types in this host, so
    // a registration names what the native side accepts or provides rather than building a bridge.
    public sealed class DomainRegistry
    {
        sealed class Entry
        {
            public string kind, name, value, step;
        }

        // A plain array, not a generic list: the registration is the first managed code of a new domain, and
        // every generic instantiation it makes is compiled for it.
        Entry[] entries = new Entry[64];
        int count;
        // Set by the host to the step that is running, so that each entry names the step that made it.
        internal string currentStep = "";

        // The native adaptor that hosts instances of classes deriving from nativeBase. A base already taken
        // keeps its first adaptor.
        public void RegisterAdaptor(Type nativeBase, string adaptorName)
        {
            if (nativeBase == null) throw new ArgumentNullException("nativeBase");
            if (string.IsNullOrEmpty(adaptorName)) throw new ArgumentException("An adaptor needs a name.", "adaptorName");
            for (int i = 0; i < count; i++)
                if (entries[i].kind == "adaptor" && entries[i].name == nativeBase.FullName) return;
            Add("adaptor", nativeBase.FullName, adaptorName);
        }

        // A delegate type that native callbacks accept from managed code. Every registration is kept as made; a
        // later registration of the same type replaces the earlier one in what the host accepts.
        public void RegisterDelegateConvertor(Type callbackType)
        {
            bool returnsValue;
            string arity = Shape(callbackType, "callbackType", out returnsValue);
            Add("convertor", callbackType.ToString(), arity);
        }

        // A delegate signature native code invokes: an action (no result) or a function (the last type argument
        // is the result).
        public void RegisterMethodDelegate(Type actionType)
        {
            bool returnsValue;
            string arity = Shape(actionType, "actionType", out returnsValue);
            if (returnsValue)
                throw new ArgumentException(actionType + " returns a value; register it as a function delegate.", "actionType");
            Add("action", actionType.ToString(), arity);
        }

        public void RegisterFunctionDelegate(Type functionType)
        {
            bool returnsValue;
            string arity = Shape(functionType, "functionType", out returnsValue);
            if (!returnsValue)
                throw new ArgumentException(functionType + " returns nothing; register it as a method delegate.", "functionType");
            Add("function", functionType.ToString(), arity);
        }

        // An engine value struct passed by value to native code; the host checks that it mirrors a native struct.
        public void RegisterValueTypeBinder(Type valueType)
        {
            if (valueType == null) throw new ArgumentNullException("valueType");
            if (!valueType.IsValueType) throw new ArgumentException(valueType + " is not a value type.", "valueType");
            Add("binder", valueType.FullName, "");
        }

        // Which native handler a facade method's internal call reaches in this domain.
        public void RegisterMethodRedirection(string method, string handler)
        {
            if (string.IsNullOrEmpty(method)) throw new ArgumentException("A redirection needs a method.", "method");
            Add("redirection", method, handler ?? "");
        }

        // A hosted library whose own hooks were installed for this domain.
        public void RegisterLibrary(string library)
        {
            if (string.IsNullOrEmpty(library)) throw new ArgumentException("A library needs a name.", "library");
            Add("library", library, "");
        }

        // For the host: one line per entry, "kind\tname\tvalue\tstep", in registration order.
        internal string Describe()
        {
            var parts = new string[count * 8];
            for (int i = 0, at = 0; i < count; i++)
            {
                Entry e = entries[i];
                parts[at++] = e.kind;
                parts[at++] = "\t";
                parts[at++] = e.name;
                parts[at++] = "\t";
                parts[at++] = e.value;
                parts[at++] = "\t";
                parts[at++] = e.step;
                parts[at++] = "\n";
            }
            return string.Concat(parts);
        }

        void Add(string kind, string name, string value)
        {
            if (count == entries.Length)
            {
                var more = new Entry[count * 2];
                Array.Copy(entries, more, count);
                entries = more;
            }
            entries[count++] = new Entry { kind = kind, name = name, value = value, step = currentStep };
        }

        // The parameter count of the delegate type's Invoke as text, and whether it returns a value. The host
        // reads both from the runtime's metadata; reflection answers only for what it cannot (a Type of
        // game code's own kind, a generic parameter), so a new domain's registration needs none of it.
        static string Shape(Type type, string parameter, out bool returnsValue)
        {
            if (type == null) throw new ArgumentNullException(parameter);
            int shape = InvokeShape(type);
            if (shape == -2)
            {
                if (!typeof(Delegate).IsAssignableFrom(type) || type.IsAbstract)
                    throw new ArgumentException(type + " is not a delegate type.", parameter);
                System.Reflection.MethodInfo invoke = type.GetMethod("Invoke");
                string count = invoke.GetParameters().Length.ToString(System.Globalization.CultureInfo.InvariantCulture);
                returnsValue = invoke.ReturnType != typeof(void);
                return count;
            }
            if (shape < 0) throw new ArgumentException(type + " is not a delegate type.", parameter);
            returnsValue = (shape & 1) != 0;
            int parameters = shape >> 1;
            return parameters < Counts.Length ? Counts[parameters] : parameters.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        static readonly string[] Counts = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16" };

        // -2: reflection must answer; -1: no delegate type (abstract ones included); else twice the parameter
        // count of Invoke, plus one when it returns a value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int InvokeShape(Type type);
    }
}
