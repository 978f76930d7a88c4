using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // A node of a scene: name, active flags, layer, transform and components.
    public sealed partial class SceneObject : Object
    {
        static readonly Func<SceneObject> make = () => new SceneObject(0UL);

        // A new active object at the root of the active scene.
        public SceneObject(string name)
        {
            objectId = Create(name ?? "Object");
            AddWrapper(objectId, this);
        }
        public SceneObject() : this("Object") { }
        SceneObject(ulong id) { objectId = id; }

        internal static SceneObject Wrap(ulong id) { return Wrap(id, make); }

        public bool activeSelf { get { return GetActiveSelf(objectId); } }
        public bool activeInHierarchy { get { return GetActiveInHierarchy(objectId); } }
        public void SetActive(bool value) { SetActiveSelf(objectId, value); }
        public int layer
        {
            get { return GetLayer(objectId); }
            set { SetLayer(objectId, value); }
        }
        public Transform transform { get { return Transform.Wrap(GetTransformId(objectId)); } }

        // An engine component by its registered type name (the class name); null when the object has none.
        // A game class (hosted by an adaptor) gives its first instance here, of that class or a derived one.
        public Component GetComponent(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            if (!typeof(Component).IsAssignableFrom(type))
                throw new ArgumentException("GetComponent needs a component type, not " + type.FullName + ".", "type");
            if (Internal.Redirected.IsHosted(type)) return (Component)Internal.Redirected.GetComponent(objectId, type);
            Func<SceneObject, Component> face = Internal.ComponentFaces.FinderOf(type);
            if (face != null) return face(this);
            ulong id = GetComponentId(objectId, type.Name);
            return id == 0 ? null : Wrap(id, () => (Component)Activator.CreateInstance(type, true));
        }
        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }

        // The first object active in the hierarchy with this name (or "Root/Child" path); null when none.
        public static SceneObject Find(string name) { return Wrap(FindId(name)); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong Create(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetActiveSelf(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetActiveInHierarchy(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetActiveSelf(ulong id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetLayer(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLayer(ulong id, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetTransformId(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetComponentId(ulong id, string typeName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong FindId(string name);
    }
}
