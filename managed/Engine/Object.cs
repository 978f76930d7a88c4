using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // The managed face of an engine object (a scene object or a component). objectId is the engine's id; each
    // engine object has at most one wrapper per domain, so reference equality means the same engine object.
    // A wrapper whose engine object was destroyed compares equal to null.
    public partial class Object
    {
        // The packed engine id; 0 for a managed object not bound to an engine object (a script component
        // before its host binds it), which compares like any plain reference.
        internal ulong objectId;

        public string name
        {
            get { return GetName(objectId); }
            set { SetName(objectId, value); }
        }

        // At the end of the frame, or once `delay` seconds of game time have passed. Null is ignored.
        public static void Destroy(Object obj, float delay)
        {
            if ((object)obj != null) DestroyObject(obj.objectId, delay);
        }
        public static void Destroy(Object obj) { Destroy(obj, 0f); }
        public static void DestroyImmediate(Object obj)
        {
            if ((object)obj != null) DestroyNow(obj.objectId);
        }
        // Keeps the root of the object's hierarchy across single scene loads.
        public static void DontDestroyOnLoad(Object target)
        {
            if ((object)target == null) throw new ArgumentNullException("target");
            KeepAcrossLoads(target.objectId);
        }

        public override string ToString() { return objectId == 0 ? base.ToString() : Describe(objectId); }

        bool IsLiveWrapper() { return objectId == 0 || IsAlive(objectId); }

        static bool Same(Object a, Object b)
        {
            bool aNull = (object)a == null, bNull = (object)b == null;
            if (aNull && bNull) return true;
            if (bNull) return !a.IsLiveWrapper();
            if (aNull) return !b.IsLiveWrapper();
            return ReferenceEquals(a, b);
        }

        public static bool operator ==(Object a, Object b) { return Same(a, b); }
        public static bool operator !=(Object a, Object b) { return !Same(a, b); }
        public static implicit operator bool(Object obj) { return !Same(obj, null); }

        public override bool Equals(object other)
        {
            if (other != null && !(other is Object)) return false;
            return Same(this, other as Object);
        }
        // Identity: one wrapper per engine object, and binding a script component must not change its hash.
        public override int GetHashCode() { return base.GetHashCode(); }

        // The one wrapper of engine object `id`, made by `make` when there is none yet; null for id 0 or when
        // the existing wrapper is not a T.
        internal static T Wrap<T>(ulong id, Func<T> make) where T : Object
        {
            if (id == 0) return null;
            object found = FindWrapper(id);
            if (found != null) return found as T;
            T made = make();
            made.objectId = id;
            return AddWrapper(id, made) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool IsAlive(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetName(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetName(ulong id, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DestroyObject(ulong id, float delay);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DestroyNow(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void KeepAcrossLoads(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Describe(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object FindWrapper(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object AddWrapper(ulong id, object wrapper);
    }
}
