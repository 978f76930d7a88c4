// The framework's registration steps, in the order they run: the project's own additions (Kavra.Helper) first,
// then the framework's (Kavra.Core). They are declared in this one file so that declaration order is run order.
// Delegates, adaptor bases and value structs are real runtime types in this host: each step tells the native
// side what it accepts or provides, rather than building converters.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Threading;
using System.Threading.Tasks;
using Kavra.Interface;
using Kavra.Json;

namespace Kavra.Helper
{
    // Registers the project's native callback types that accept managed delegates (the later framework step
    // registers three of them again, and its registration stands).
    public sealed class DelegateConvertorRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterDelegateConvertor(typeof(Comparison<object>));
            domain.RegisterDelegateConvertor(typeof(Predicate<KeyValuePair<string, object>>));
            domain.RegisterDelegateConvertor(typeof(AsyncCallback));
            domain.RegisterDelegateConvertor(typeof(EventHandler<UnobservedTaskExceptionEventArgs>));
        }
    }

    // Registers the function-delegate signatures the project's native code invokes.
    public sealed class FunctionDelegateRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterFunctionDelegate(typeof(Func<bool>));
            domain.RegisterFunctionDelegate(typeof(Func<int>));
            domain.RegisterFunctionDelegate(typeof(Func<float>));
            domain.RegisterFunctionDelegate(typeof(Func<string>));
            domain.RegisterFunctionDelegate(typeof(Func<object, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<object, object, int>));
        }
    }

    // Registers the action and function signatures the project's callbacks use.
    public sealed class MethodDelegateRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterMethodDelegate(typeof(Action<int>));
            domain.RegisterMethodDelegate(typeof(Action<float>));
            domain.RegisterMethodDelegate(typeof(Action<string>));
            domain.RegisterMethodDelegate(typeof(Action<bool>));
            domain.RegisterMethodDelegate(typeof(Action<object>));
            domain.RegisterMethodDelegate(typeof(Action<int, int>));
            domain.RegisterFunctionDelegate(typeof(Func<int, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<string, bool>));
        }
    }

    // The project's place for more value-type binders; it registers nothing.
    public sealed class ValueTypeBinderRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
        }
    }
}

namespace Kavra.Core
{
    // Registers, per native base, the native adaptor that hosts managed classes deriving from it; the first
    // adaptor of a base stays. Bases without a facade class yet are registered by the parts that bring them.
    // A generic base stands for all its constructions: the older generic example adaptor serves them all, and
    // its twin for a component type argument is placed by name only.
    public sealed class RegisterAdaptors : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterAdaptor(typeof(IEnumerator), "CoroutineAdapter");
            domain.RegisterAdaptor(typeof(Exception), "ExceptionAdapter");
            domain.RegisterAdaptor(typeof(IAsyncStateMachine), "IAsyncStateMachineClassInheritanceAdaptor");
            domain.RegisterAdaptor(typeof(Engine.ScriptComponent), "HotComponentAdapter");
            domain.RegisterAdaptor(typeof(MyDarg), "ProjectAdapter.MyDargAdapter");
            domain.RegisterAdaptor(typeof(MyJoystick), "ProjectAdapter.MyJoystickAdapter");
            domain.RegisterAdaptor(typeof(MyIPointer), "ProjectAdapter.MyIPointerAdapter");
            domain.RegisterAdaptor(typeof(MyISelect), "MyISelectAdapter.MyISelectAdapter");
            domain.RegisterAdaptor(typeof(ExampleAPI), "ProjectAdapter.ExampleAPIAdapter");
            domain.RegisterAdaptor(typeof(GenericExample<>), "ProjectAdapter.GenericExampleAdapter1");
            domain.RegisterAdaptor(typeof(TestAdapter), "TestAdapterAdapter.TestAdapterAdapter");
        }
    }

    // Registers the framework's native callback types that accept managed delegates; the parameterless engine
    // callback is registered twice and the second registration stands.
    public sealed class RegisterDelegateConvertor : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterDelegateConvertor(typeof(Predicate<string>));
            domain.RegisterDelegateConvertor(typeof(ParameterizedThreadStart));
            domain.RegisterDelegateConvertor(typeof(Action<string>));
            domain.RegisterDelegateConvertor(typeof(Action<bool>));
            domain.RegisterDelegateConvertor(typeof(WaitCallback));
            domain.RegisterDelegateConvertor(typeof(Action));
            domain.RegisterDelegateConvertor(typeof(Action<float>));
            domain.RegisterDelegateConvertor(typeof(UnhandledExceptionEventHandler));
            domain.RegisterDelegateConvertor(typeof(Predicate<object>));
            domain.RegisterDelegateConvertor(typeof(Action<int>));
            domain.RegisterDelegateConvertor(typeof(ThreadStart));
            domain.RegisterDelegateConvertor(typeof(Predicate<KeyValuePair<string, object>>));
            domain.RegisterDelegateConvertor(typeof(EventHandler<UnobservedTaskExceptionEventArgs>));
            domain.RegisterDelegateConvertor(typeof(Comparison<long>));
            domain.RegisterDelegateConvertor(typeof(Action));
        }
    }

    // Registers the function-delegate signatures the framework's native code invokes (conditions, getters).
    public sealed class RegisterFunctionDelegate : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterFunctionDelegate(typeof(Func<bool>));
            domain.RegisterFunctionDelegate(typeof(Func<float>));
            domain.RegisterFunctionDelegate(typeof(Func<int>));
            domain.RegisterFunctionDelegate(typeof(Func<object, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<string, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<long, long, int>));
        }
    }

    // Installs the hooks of the hosted serialization libraries. None is hosted in the facades: the runtime's
    // own serializers work on managed types as they are, so there is nothing to install.
    public sealed class RegisterLibraries : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
        }
    }

    // The JSON entries game data needs beyond the mapper's own: 32-bit floats, and observable values of
    // fourteen element types, which travel as JSON strings of their value's text. The tables are the mapper's,
    // not the domain's registry. Stored and exchanged data is culture-free: texts are written and parsed in the
    // invariant culture, whatever the player's culture is.
    public sealed class RegisterJson : IRegisterHelper
    {
        static readonly CultureInfo Invariant = CultureInfo.InvariantCulture;

        public void Register(DomainRegistry domain)
        {
            // The float's general text read back as a double: 0.1f is written as 0.1, not as its widening.
            JsonMapper.RegisterExporter<float>((f, writer) => writer.Write(double.Parse(f.ToString(Invariant), NumberStyles.Float, Invariant)));
            JsonMapper.RegisterImporter<string, float>(s => float.Parse(s, NumberStyles.Float, Invariant));
            JsonMapper.RegisterImporter<double, float>(d => (float)d);

            Observable<object>(s => s);
            Observable(s => byte.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => sbyte.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => int.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => uint.Parse(s, NumberStyles.Integer, Invariant));
            Observable(bool.Parse);
            Observable(s => short.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => ushort.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => long.Parse(s, NumberStyles.Integer, Invariant));
            Observable(s => ulong.Parse(s, NumberStyles.Integer, Invariant));
            Observable(char.Parse);
            Observable(s => double.Parse(s, NumberStyles.Float, Invariant));
            Observable(s => float.Parse(s, NumberStyles.Float, Invariant));
            Observable(s => decimal.Parse(s, NumberStyles.Float, Invariant));
        }

        // The exporter writes the value's text ("null" for none); the importer parses it and wraps it through the
        // constructor, which raises no change event.
        static void Observable<T>(Func<string, T> parse)
        {
            JsonMapper.RegisterExporter<BindableProperty<T>>((p, writer) => writer.Write(Text(p.Value)));
            JsonMapper.RegisterImporter<string, BindableProperty<T>>(s => new BindableProperty<T>(parse(s)));
        }

        static string Text(object value)
        {
            if (value == null) return "null";
            var formattable = value as IFormattable;
            return formattable != null ? formattable.ToString(null, Invariant) : value.ToString();
        }
    }

    // Registers the action signatures the framework's native code invokes (life-cycle work, queued actions,
    // progress and completion callbacks).
    public sealed class RegisterMethodDelegate : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterMethodDelegate(typeof(Action));
            domain.RegisterMethodDelegate(typeof(Action<object>));
            domain.RegisterMethodDelegate(typeof(Action<float>));
            domain.RegisterMethodDelegate(typeof(Action<bool>));
            domain.RegisterMethodDelegate(typeof(Action<string>));
            domain.RegisterMethodDelegate(typeof(Action<int>));
            domain.RegisterFunctionDelegate(typeof(Func<object, object>));
        }
    }

    // Chooses the native handlers the facade's log calls reach in this domain: the managed-code log
    // replacements only while the log switches are on at registration.
    public sealed class RegisterMethodRedirection : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            if (Log.OpenLog)
            {
                domain.RegisterMethodRedirection("Kavra.Core.Log::Print", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::PrintWarning", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Warning", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Highlight", "HotLog");
                domain.RegisterMethodRedirection("Engine.Debug::Log", "HotLog");
                domain.RegisterMethodRedirection("Engine.Debug::LogWarning", "HotLog");
            }
            if (Log.OpenLogError)
            {
                domain.RegisterMethodRedirection("Kavra.Core.Log::PrintError", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Error", "HotLog");
                domain.RegisterMethodRedirection("Engine.Debug::LogError", "HotLog");
            }
        }
    }

    // Registers the engine value structs that cross to native code by value; the host checks that each one
    // mirrors a native struct.
    public sealed class RegisterValueTypeBinder : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterValueTypeBinder(typeof(Engine.Vector2));
            domain.RegisterValueTypeBinder(typeof(Engine.Vector3));
            domain.RegisterValueTypeBinder(typeof(Engine.Quaternion));
        }
    }
}
