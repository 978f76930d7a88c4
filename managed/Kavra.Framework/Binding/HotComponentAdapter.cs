using System;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The adaptor of managed classes deriving from Engine.ScriptComponent. Its native component hosts one
    // object of such a class on a scene object; the hosted object is that component's managed face, so game
    // code reaches the component itself through Adaptor.Of, or GetComponent<HotComponentAdapter.Adaptor>().
    public sealed class HotComponentAdapter
    {
        HotComponentAdapter() { }

        // The native component hosting a script component. One Adaptor per component in this domain, so
        // faces of one component compare equal; its engine members (sceneObject, enabled) are the component's.
        public sealed class Adaptor : Engine.Component, IHotAdaptor
        {
            static readonly ConditionalWeakTable<Engine.Component, Adaptor> s_faces = new ConditionalWeakTable<Engine.Component, Adaptor>();

            Adaptor(ulong id) { objectId = id; }

            // The adaptor hosting `component`; null when no HotComponentAdapter hosts it (a component of
            // another adaptor, a native component, a destroyed one).
            public static Adaptor Of(Engine.Component component)
            {
                if ((object)component == null) throw new ArgumentNullException("component");
                Adaptor face;
                if (s_faces.TryGetValue(component, out face)) return face.IsHosting(component) ? face : null;
                ulong id = AdaptorIdOf(component);
                if (id == 0) return null;
                face = new Adaptor(id);
                s_faces.Add(component, face);
                return face;
            }

            // GetComponent's face: the first such adaptor on the object that hosts an object of this domain.
            static Adaptor FaceOn(Engine.SceneObject sceneObject)
            {
                var hosted = FirstHostedOn(sceneObject.objectId) as Engine.Component;
                return (object)hosted == null ? null : Of(hosted);
            }

            // The hosted object; null once the component is destroyed.
            public object instance { get { return InstanceOf(objectId); } }
            public object Instance { get { return instance; } }
            // The domain of the hosted object (this one); null when it hosts none.
            public AppDomain appdomain { get { return instance != null ? AppDomain.CurrentDomain : null; } }

            bool IsHosting(Engine.Component component) { return ReferenceEquals(instance, component); }

            [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong AdaptorIdOf(Engine.Component component);
            [MethodImpl(MethodImplOptions.InternalCall)] static extern object InstanceOf(ulong id);
            [MethodImpl(MethodImplOptions.InternalCall)] static extern object FirstHostedOn(ulong sceneObjectId);
        }
    }
}
