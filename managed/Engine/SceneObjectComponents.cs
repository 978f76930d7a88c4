using System;

namespace Engine
{
    // Adding, getting and messaging components, the game's own classes included.
    public sealed partial class SceneObject
    {
        // A game class is constructed before its "Awake", which runs at once; null when no adaptor can host it.
        public T AddComponent<T>() where T : Component { return AddComponent(typeof(T)) as T; }
        public Component AddComponent(Type type) { return (Component)Internal.Redirected.AddComponent(objectId, type); }

        // Empty when there is none.
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponents(typeof(T)); }
        public Component[] GetComponents(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            return (Component[])Internal.Redirected.GetComponents(objectId, type);
        }
        // By an engine component's registered name, else by a game class's full or short name.
        public Component GetComponent(string type) { return (Component)Internal.Redirected.GetComponentByName(objectId, type); }

        // To this object's components (the game's first, then the engine's).
        public void SendMessage(string method) { Send(Internal.Redirected.SpreadSelf, method, null, false, MessageReceiver.Required); }
        public void SendMessage(string method, object value) { Send(Internal.Redirected.SpreadSelf, method, value, true, MessageReceiver.Required); }
        public void SendMessage(string method, MessageReceiver receiver) { Send(Internal.Redirected.SpreadSelf, method, null, false, receiver); }
        public void SendMessage(string method, object value, MessageReceiver receiver) { Send(Internal.Redirected.SpreadSelf, method, value, true, receiver); }
        // To this object and each ancestor.
        public void SendMessageUp(string method) { Send(Internal.Redirected.SpreadUp, method, null, false, MessageReceiver.Required); }
        public void SendMessageUp(string method, object value) { Send(Internal.Redirected.SpreadUp, method, value, true, MessageReceiver.Required); }
        public void SendMessageUp(string method, MessageReceiver receiver) { Send(Internal.Redirected.SpreadUp, method, null, false, receiver); }
        public void SendMessageUp(string method, object value, MessageReceiver receiver) { Send(Internal.Redirected.SpreadUp, method, value, true, receiver); }
        // To this object and everything below it.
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
