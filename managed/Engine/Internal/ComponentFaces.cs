using System;
using System.Collections.Generic;
using System.Reflection;

namespace Engine.Internal
{
    // Component classes of a facade above the engine whose faces are not wrappers the engine makes (the face
    // of a native adaptor, say). Such a class declares a non-public static "FaceOn(SceneObject)" giving its
    // face on an object; GetComponent uses it. Looked up once per class, misses too. Main thread only.
    internal static class ComponentFaces
    {
        static readonly Dictionary<Type, Func<SceneObject, Component>> finders = new Dictionary<Type, Func<SceneObject, Component>>();

        internal static Func<SceneObject, Component> FinderOf(Type type)
        {
            if (type.Assembly == typeof(ComponentFaces).Assembly) return null;
            Func<SceneObject, Component> finder;
            if (finders.TryGetValue(type, out finder)) return finder;
            MethodInfo method = type.GetMethod("FaceOn", BindingFlags.Static | BindingFlags.NonPublic, null, new[] { typeof(SceneObject) }, null);
            if (method != null && typeof(Component).IsAssignableFrom(method.ReturnType))
                finder = (Func<SceneObject, Component>)Delegate.CreateDelegate(typeof(Func<SceneObject, Component>), method);
            finders[type] = finder;
            return finder;
        }
    }
}
