// The framework's registration steps, in the order they run: the project's own additions (Kavra.Helper) first,
// then the framework's (Kavra.Core). They are declared in this one file so that declaration order is run order.
// Delegates, adaptor bases and value structs are real runtime types in this host: each step tells the native
// side what it accepts or provides, rather than building converters.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text.RegularExpressions;
using System.Threading;
using System.Threading.Tasks;
using System.Timers;
using Engine;
using Engine.Events;
using Engine.Skeleton;
using Engine.Tweening;
using Engine.UI;
using Engine.Video;
using Kavra.Core;
using Kavra.Interface;
using Kavra.Json;
using Kavra.Net;

namespace Kavra.Helper
{
    // The project's native callback types that accept managed delegates. The tween callback is registered three
    // times and the comparison of two objects twice; the last registration of each stands. The framework's
    // step registers three of these types again later, and its registration stands.
    public sealed class DelegateConvertorRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterDelegateConvertor(typeof(Comparison<object>));
            domain.RegisterDelegateConvertor(typeof(TweenCallback));
            domain.RegisterDelegateConvertor(typeof(Predicate<KeyValuePair<string, object>>));
            domain.RegisterDelegateConvertor(typeof(AsyncCallback));
            domain.RegisterDelegateConvertor(typeof(EventHandler<UnobservedTaskExceptionEventArgs>));
            domain.RegisterDelegateConvertor(typeof(EngineAction<Vector2>));
            domain.RegisterDelegateConvertor(typeof(TweenCallback));
            domain.RegisterDelegateConvertor(typeof(CompleteTimerDel));
            domain.RegisterDelegateConvertor(typeof(Predicate<SceneObject>));
            domain.RegisterDelegateConvertor(typeof(Comparison<int>));
            domain.RegisterDelegateConvertor(typeof(TweenSetter<float>));
            domain.RegisterDelegateConvertor(typeof(UpdateTimerDel));
            domain.RegisterDelegateConvertor(typeof(Predicate<long>));
            domain.RegisterDelegateConvertor(typeof(TweenGetter<Vector3>));
            domain.RegisterDelegateConvertor(typeof(TweenSetter<Vector3>));
            domain.RegisterDelegateConvertor(typeof(TweenGetter<Quaternion>));
            domain.RegisterDelegateConvertor(typeof(TweenSetter<Quaternion>));
            domain.RegisterDelegateConvertor(typeof(Comparison<object>));
            domain.RegisterDelegateConvertor(typeof(Comparison<KeyValuePair<object, int>>));
            domain.RegisterDelegateConvertor(typeof(Comparison<KeyValuePair<long, object>>));
            domain.RegisterDelegateConvertor(typeof(Comparison<KeyValuePair<int, int>>));
            domain.RegisterDelegateConvertor(typeof(Comparison<KeyValuePair<int, float>>));
            domain.RegisterDelegateConvertor(typeof(MatchEvaluator));
            domain.RegisterDelegateConvertor(typeof(TrackEntryDelegate));
            domain.RegisterDelegateConvertor(typeof(VideoPlayer.EventHandler));
            domain.RegisterDelegateConvertor(typeof(TweenCallback));
        }
    }

    // The function-delegate signatures the project's native code invokes; the tenth is registered again as the
    // thirteenth.
    public sealed class FunctionDelegateRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterFunctionDelegate(typeof(Func<MemberInfo, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<Type, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<string, Type>));
            domain.RegisterFunctionDelegate(typeof(Func<Type, object>));
            domain.RegisterFunctionDelegate(typeof(Func<object, object, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<object, object, int>));
            domain.RegisterFunctionDelegate(typeof(Func<string>));
            domain.RegisterFunctionDelegate(typeof(Func<object, object>));
            domain.RegisterFunctionDelegate(typeof(Func<string, IEnumerable<string>>));
            domain.RegisterFunctionDelegate(typeof(Func<int, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<int, object>));
            domain.RegisterFunctionDelegate(typeof(Func<object, int>));
            domain.RegisterFunctionDelegate(typeof(Func<int, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<int, int, int>));
            domain.RegisterFunctionDelegate(typeof(Func<byte[], object>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<int, object>, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<long, int, long>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<int, object>, int>));
            domain.RegisterFunctionDelegate(typeof(Func<int, int>));
            domain.RegisterFunctionDelegate(typeof(Func<string, int>));
            domain.RegisterFunctionDelegate(typeof(Func<long, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<string, int>, string>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<object, int>, KeyValuePair<object, int>, int>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<long, object>, KeyValuePair<long, object>, int>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<int, int>, KeyValuePair<int, int>, int>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<int, float>, KeyValuePair<int, float>, int>));
            domain.RegisterFunctionDelegate(typeof(Func<Match, string>));
        }
    }

    // The action and function signatures the project's callbacks use; the sixth repeats the fourth.
    public sealed class MethodDelegateRegister : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterMethodDelegate(typeof(Action<long, long>));
            domain.RegisterMethodDelegate(typeof(Action<IAsyncResult>));
            domain.RegisterMethodDelegate(typeof(Action<object, UnobservedTaskExceptionEventArgs>));
            domain.RegisterMethodDelegate(typeof(Action<TrackEntry>));
            domain.RegisterMethodDelegate(typeof(Action<Vector2>));
            domain.RegisterMethodDelegate(typeof(Action<TrackEntry>));
            domain.RegisterMethodDelegate(typeof(Action<AsyncOperation>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<string, float>, float>));
            domain.RegisterFunctionDelegate(typeof(Func<object, int>));
            domain.RegisterFunctionDelegate(typeof(Func<object, float>));
            domain.RegisterMethodDelegate(typeof(Action<int, object[]>));
            domain.RegisterMethodDelegate(typeof(Action<HotComponentAdapter.Adaptor>));
            domain.RegisterFunctionDelegate(typeof(Func<long, object>));
            domain.RegisterMethodDelegate(typeof(Action<string, Action<SpriteAtlas>>));
            domain.RegisterMethodDelegate(typeof(Action<Sprite>));
            domain.RegisterFunctionDelegate(typeof(Func<Vector3>));
            domain.RegisterMethodDelegate(typeof(Action<Vector3>));
            domain.RegisterFunctionDelegate(typeof(Func<Quaternion>));
            domain.RegisterMethodDelegate(typeof(Action<Quaternion>));
            domain.RegisterMethodDelegate(typeof(Action<MessageBox.EventId>));
            domain.RegisterMethodDelegate(typeof(Action<VideoPlayer>));
            domain.RegisterFunctionDelegate(typeof(Func<object, long>));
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
            domain.RegisterAdaptor(typeof(MyGuideOutMask), "ProjectAdapter.MyGuideOutMaskAdapter");
            domain.RegisterAdaptor(typeof(ExampleAPI), "ProjectAdapter.ExampleAPIAdapter");
            domain.RegisterAdaptor(typeof(GenericExample<>), "ProjectAdapter.GenericExampleAdapter1");
            domain.RegisterAdaptor(typeof(TestAdapter), "TestAdapterAdapter.TestAdapterAdapter");
        }
    }

    // The framework's native callback types that accept managed delegates; the parameterless engine callback
    // is registered twice and the second registration stands.
    public sealed class RegisterDelegateConvertor : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterDelegateConvertor(typeof(Predicate<string>));
            domain.RegisterDelegateConvertor(typeof(ParameterizedThreadStart));
            domain.RegisterDelegateConvertor(typeof(EventHandler<WebSocketMessageEventArgs>));
            domain.RegisterDelegateConvertor(typeof(EngineAction<string>));
            domain.RegisterDelegateConvertor(typeof(EngineAction<bool>));
            domain.RegisterDelegateConvertor(typeof(WaitCallback));
            domain.RegisterDelegateConvertor(typeof(EngineAction));
            domain.RegisterDelegateConvertor(typeof(EngineAction<float>));
            domain.RegisterDelegateConvertor(typeof(UnhandledExceptionEventHandler));
            domain.RegisterDelegateConvertor(typeof(Predicate<Engine.Object>));
            domain.RegisterDelegateConvertor(typeof(Predicate<object>));
            domain.RegisterDelegateConvertor(typeof(EngineAction<int>));
            domain.RegisterDelegateConvertor(typeof(Action<JsonData>));
            domain.RegisterDelegateConvertor(typeof(ThreadStart));
            domain.RegisterDelegateConvertor(typeof(Predicate<CoroutineAdapter.Adaptor>));
            domain.RegisterDelegateConvertor(typeof(Predicate<HotComponentAdapter.Adaptor>));
            domain.RegisterDelegateConvertor(typeof(ElapsedEventHandler));
            domain.RegisterDelegateConvertor(typeof(Predicate<KeyValuePair<string, object>>));
            domain.RegisterDelegateConvertor(typeof(EventHandler<UnobservedTaskExceptionEventArgs>));
            domain.RegisterDelegateConvertor(typeof(Predicate<SceneObject>));
            domain.RegisterDelegateConvertor(typeof(TrackEntryEventDelegate));
            domain.RegisterDelegateConvertor(typeof(Comparison<long>));
            domain.RegisterDelegateConvertor(typeof(Application.LogCallback));
            domain.RegisterDelegateConvertor(typeof(EngineAction));
        }
    }

    // The function-delegate signatures the framework's native code invokes.
    public sealed class RegisterFunctionDelegate : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterFunctionDelegate(typeof(Func<string, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<object, string>));
            domain.RegisterFunctionDelegate(typeof(Func<ParameterInfo, string>));
            domain.RegisterFunctionDelegate(typeof(Func<Task<object>>));
            domain.RegisterFunctionDelegate(typeof(Func<Engine.Object, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<bool>));
            domain.RegisterFunctionDelegate(typeof(Func<ParameterInfo, Type>));
            domain.RegisterFunctionDelegate(typeof(Func<Type, string>));
            domain.RegisterFunctionDelegate(typeof(Func<object, Type>));
            domain.RegisterFunctionDelegate(typeof(Func<object>));
            domain.RegisterFunctionDelegate(typeof(Func<List<object>, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<List<object>, IEnumerable<object>>));
            domain.RegisterFunctionDelegate(typeof(Func<float>));
            domain.RegisterFunctionDelegate(typeof(Func<Task>));
            domain.RegisterFunctionDelegate(typeof(Func<CoroutineAdapter.Adaptor, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<CoroutineAdapter.Adaptor, string>));
            domain.RegisterFunctionDelegate(typeof(Func<HotComponentAdapter.Adaptor, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<object, string>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<string, object>, object>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<string, object>, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<KeyValuePair<string, object>, string>));
            domain.RegisterFunctionDelegate(typeof(Func<Type, Type>));
            domain.RegisterFunctionDelegate(typeof(Func<HotComponentAdapter.Adaptor, string>));
            domain.RegisterFunctionDelegate(typeof(Func<SceneObject, bool>));
            domain.RegisterFunctionDelegate(typeof(Func<object, int, bool>));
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
    // The entries are made when the mapper is first used: filling its tables compiles a few hundred methods,
    // which a start-up that reads no JSON would pay for nothing.
    public sealed class RegisterJson : IRegisterHelper
    {
        static readonly CultureInfo Invariant = CultureInfo.InvariantCulture;

        public void Register(DomainRegistry domain)
        {
            JsonMapperStart.Defer(RegisterEntries);
        }

        static void RegisterEntries()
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

    // The action signatures the framework's native code invokes; the eleventh, eighteenth, twenty-sixth and
    // thirty-sixth repeat earlier ones, and the twelfth is a function.
    public sealed class RegisterMethodDelegate : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterMethodDelegate(typeof(Action<object>));
            domain.RegisterMethodDelegate(typeof(Action<object, object>));
            domain.RegisterMethodDelegate(typeof(Action<object, object, object>));
            domain.RegisterMethodDelegate(typeof(Action<object, object, object, object>));
            domain.RegisterMethodDelegate(typeof(Action<long>));
            domain.RegisterMethodDelegate(typeof(Action<object, WebSocketMessageEventArgs>));
            domain.RegisterMethodDelegate(typeof(Action<object, ElapsedEventArgs>));
            domain.RegisterMethodDelegate(typeof(Action<object[]>));
            domain.RegisterMethodDelegate(typeof(Action<SocketIOEvent>));
            domain.RegisterMethodDelegate(typeof(Action<Engine.Object>));
            domain.RegisterMethodDelegate(typeof(Action<object>));
            domain.RegisterFunctionDelegate(typeof(Func<object, bool>));
            domain.RegisterMethodDelegate(typeof(Action<List<Engine.Object>>));
            domain.RegisterMethodDelegate(typeof(Action<Dictionary<string, Engine.Object>>));
            domain.RegisterMethodDelegate(typeof(Action<bool>));
            domain.RegisterMethodDelegate(typeof(Action<float>));
            domain.RegisterMethodDelegate(typeof(Action<object, UnhandledExceptionEventArgs>));
            domain.RegisterMethodDelegate(typeof(Action<bool>));
            domain.RegisterMethodDelegate(typeof(Action<bool, SceneObject>));
            domain.RegisterMethodDelegate(typeof(Action<int, int>));
            domain.RegisterMethodDelegate(typeof(Action<string>));
            domain.RegisterMethodDelegate(typeof(Action<object>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject>));
            domain.RegisterMethodDelegate(typeof(Action<Component, Engine.Object>));
            domain.RegisterMethodDelegate(typeof(Action<Transform, Engine.Object>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject>));
            domain.RegisterMethodDelegate(typeof(Action<int>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject, Action>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject, PointerEventData>));
            domain.RegisterMethodDelegate(typeof(Action<object, UnobservedTaskExceptionEventArgs>));
            domain.RegisterMethodDelegate(typeof(Action<long, long>));
            domain.RegisterMethodDelegate(typeof(Action<bool, bool>));
            domain.RegisterMethodDelegate(typeof(Action<float, float>));
            domain.RegisterMethodDelegate(typeof(Action<string, string>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject, SceneObject>));
            domain.RegisterMethodDelegate(typeof(Action<int, int>));
            domain.RegisterMethodDelegate(typeof(Action<SceneObject, int>));
            domain.RegisterMethodDelegate(typeof(Action<TrackEntry, SkeletonEvent>));
            domain.RegisterMethodDelegate(typeof(Action<string, string, LogType>));
        }
    }

    // Chooses the native handlers that the facade's engine and log calls reach in this domain: the calls that
    // must see the game's own classes (components, messages, delayed calls, finds, clones), and the log
    // replacements of game code only while the log switches are on at this moment.
    public sealed class RegisterMethodRedirection : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterMethodRedirection("Engine.SceneObject::AddComponent", "AddComponent");
            foreach (string owner in new[] { "Engine.SceneObject", "Engine.Component" })
                domain.RegisterMethodRedirection(owner + "::GetComponent", "GetComponent");
            foreach (string owner in new[] { "Engine.SceneObject", "Engine.Component" })
                domain.RegisterMethodRedirection(owner + "::GetComponents", "GetComponents");
            foreach (string owner in new[] { "Engine.SceneObject", "Engine.Component" })
                domain.RegisterMethodRedirection(owner + "::GetComponent(string)", "GetComponentByName");
            foreach (string owner in new[] { "Engine.SceneObject", "Engine.Component" })
                foreach (string send in new[] { "SendMessage", "SendMessageUp", "SendMessageDown" })
                    domain.RegisterMethodRedirection(owner + "::" + send, "SendMessage");
            if (Log.OpenLog)
            {
                domain.RegisterMethodRedirection("Engine.Debug::Log", "HotLog");
                domain.RegisterMethodRedirection("Engine.Debug::LogWarning", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Print", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::PrintWarning", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Warning", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Highlight", "HotLog");
            }
            if (Log.OpenLogError)
            {
                domain.RegisterMethodRedirection("Kavra.Core.Log::PrintError", "HotLog");
                domain.RegisterMethodRedirection("Kavra.Core.Log::Error", "HotLog");
                domain.RegisterMethodRedirection("Engine.Debug::LogError", "HotLog");
            }
            foreach (string call in new[] { "Invoke", "InvokeRepeating", "CancelInvoke", "IsInvoking" })
                domain.RegisterMethodRedirection("Engine.ScriptComponent::" + call, "Invoke");
            domain.RegisterMethodRedirection("Engine.Object::FindComponents", "Find");
            domain.RegisterMethodRedirection("Engine.Object::FindComponent", "Find");
            domain.RegisterMethodRedirection("Engine.Object::Clone", "Clone");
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
