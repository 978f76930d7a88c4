using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;

namespace Kavra.Core
{
    // Makes any object with the members of an enumerator usable as one, so that the routine runner and
    // CoroutineMgr can drive it: MoveNext, Current (also when implemented only as the non-generic interface's
    // explicit member), and Reset and Dispose when it has them. A managed class that implements IEnumerator is
    // driven as it is; the adaptor is for objects that only have the members.
    public sealed class CoroutineAdapter
    {
        // The runtime types an adaptor object stands in for.
        public Type[] BaseTypes { get { return new[] { typeof(IEnumerator<object>), typeof(IEnumerator), typeof(IDisposable) }; } }
        public Type AdaptorType { get { return typeof(Adaptor); } }
        public object CreateInstance(AppDomain appdomain, object instance) { return new Adaptor(appdomain, instance); }

        public sealed class Adaptor : IEnumerator<object>, IEnumerator, IDisposable, IHotAdaptor
        {
            const BindingFlags Lookup = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

            readonly object instance;
            readonly AppDomain appdomain;
            // Each member is looked up once, a miss included.
            MethodInfo mCurrentMethod;
            bool mCurrentMethodGot;
            MethodInfo mDisposeMethod;
            bool mDisposeMethodGot;
            MethodInfo mMoveNextMethod;
            bool mMoveNextMethodGot;
            MethodInfo mResetMethod;
            bool mResetMethodGot;

            public Adaptor() { }

            public Adaptor(AppDomain appdomain, object instance)
            {
                this.appdomain = appdomain;
                this.instance = instance;
            }

            public object Instance { get { return instance; } }
            public AppDomain AppDomain { get { return appdomain; } }

            public object Current
            {
                get
                {
                    MethodInfo m = Find(ref mCurrentMethod, ref mCurrentMethodGot, "get_Current", "System.Collections.IEnumerator.get_Current");
                    return m != null ? Invoke(m) : null;
                }
            }

            public bool MoveNext()
            {
                MethodInfo m = Find(ref mMoveNextMethod, ref mMoveNextMethodGot, "MoveNext", null);
                // A result that is no bool fails here as the cast it is.
                return m != null && (bool)Invoke(m);
            }

            public void Reset()
            {
                MethodInfo m = Find(ref mResetMethod, ref mResetMethodGot, "Reset", null);
                if (m != null) Invoke(m);
            }

            public void Dispose()
            {
                MethodInfo m = Find(ref mDisposeMethod, ref mDisposeMethodGot, "Dispose", "System.IDisposable.Dispose");
                if (m != null) Invoke(m);
            }

            // The instance's own text when its class overrides it, else the class's full name.
            public override string ToString()
            {
                Type type = Required().GetType();
                MethodInfo m = type.GetMethod("ToString", Type.EmptyTypes);
                return m != null && m.DeclaringType != typeof(object) ? instance.ToString() : type.FullName;
            }

            object Required()
            {
                if (instance == null) throw new NullReferenceException("The enumerator adaptor has no instance.");
                return instance;
            }

            object Invoke(MethodInfo m)
            {
                try
                {
                    return m.Invoke(instance, null);
                }
                catch (TargetInvocationException e)
                {
                    // The enumerator's own exception, as a direct call would raise it.
                    System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                    throw;
                }
            }

            MethodInfo Find(ref MethodInfo method, ref bool got, string name, string explicitName)
            {
                Type type = Required().GetType();
                if (got) return method;
                method = FindIn(type, name) ?? (explicitName != null ? FindIn(type, explicitName) : null);
                got = true;
                return method;
            }

            static MethodInfo FindIn(Type type, string name)
            {
                for (Type t = type; t != null; t = t.BaseType)
                {
                    MethodInfo m = t.GetMethod(name, Lookup | BindingFlags.DeclaredOnly, null, Type.EmptyTypes, null);
                    if (m != null) return m;
                }
                return null;
            }
        }
    }
}
