using System;

namespace Engine
{
    // The same lookups and messages as on the scene object, asked of a component: they act on its scene object.
    public partial class Component
    {
        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }
        public Component GetComponent(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            if (Internal.Redirected.IsHosted(type)) return (Component)Internal.Redirected.GetComponent(objectId, type);
            return sceneObject.GetComponent(type);
        }
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponents(typeof(T)); }
        public Component[] GetComponents(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            return (Component[])Internal.Redirected.GetComponents(objectId, type);
        }
        public Component GetComponent(string type) { return (Component)Internal.Redirected.GetComponentByName(objectId, type); }

        public void SendMessage(string method) { Send(Internal.Redirected.SpreadSelf, method, null, false, MessageReceiver.Required); }
        public void SendMessage(string method, object value) { Send(Internal.Redirected.SpreadSelf, method, value, true, MessageReceiver.Required); }
        public void SendMessage(string method, MessageReceiver receiver) { Send(Internal.Redirected.SpreadSelf, method, null, false, receiver); }
        public void SendMessage(string method, object value, MessageReceiver receiver) { Send(Internal.Redirected.SpreadSelf, method, value, true, receiver); }
        public void SendMessageUp(string method) { Send(Internal.Redirected.SpreadUp, method, null, false, MessageReceiver.Required); }
        public void SendMessageUp(string method, object value) { Send(Internal.Redirected.SpreadUp, method, value, true, MessageReceiver.Required); }
        public void SendMessageUp(string method, MessageReceiver receiver) { Send(Internal.Redirected.SpreadUp, method, null, false, receiver); }
        public void SendMessageUp(string method, object value, MessageReceiver receiver) { Send(Internal.Redirected.SpreadUp, method, value, true, receiver); }
        public void SendMessageDown(string method) { Send(Internal.Redirected.SpreadDown, method, null, false, MessageReceiver.Required); }
        public void SendMessageDown(string method, object value) { Send(Internal.Redirected.SpreadDown, method, value, true, MessageReceiver.Required); }
        public void SendMessageDown(string method, MessageReceiver receiver) { Send(Internal.Redirected.SpreadDown, method, null, false, receiver); }
        public void SendMessageDown(string method, object value, MessageReceiver receiver) { Send(Internal.Redirected.SpreadDown, method, value, true, receiver); }

        void Send(int spread, string method, object value, bool hasValue, MessageReceiver receiver)
        {
            Internal.Redirected.SendMessage(objectId, spread, method, value, hasValue, (int)receiver);
        }
    }
}
