// Locals only pin down the result types game code relies on; nothing reads them.
#pragma warning disable 219

using Engine;

namespace HotUpdateScripts.Probe
{
    // The engine calls that must see game classes (components, messages, delayed calls, clones), written as a
    // game component writes them. Only compiled.
    public class Caller : ScriptComponent
    {
        public void Components(SceneObject target)
        {
            Caller added = target.AddComponent<Caller>();
            Component byType = target.AddComponent(typeof(Caller));
            Caller got = target.GetComponent<Caller>();
            Caller[] all = GetComponents<Caller>();
            Component named = GetComponent("Caller");
            Caller[] everywhere = Object.FindComponents<Caller>();
            Object[] byTypeAll = Object.FindComponents(typeof(Caller));
            Caller first = Object.FindComponent<Caller>();
            Object firstByType = Object.FindComponent(typeof(Caller));
        }

        public void Messages(SceneObject target)
        {
            target.SendMessage("Hit");
            target.SendMessage("Hit", 3);
            target.SendMessage("Hit", MessageReceiver.Optional);
            SendMessageUp("Hit", 3, MessageReceiver.Required);
            SendMessageDown("Hit");
        }

        public void Delays()
        {
            Invoke("Tick", 1f);
            InvokeRepeating("Tick", 0.5f, 1f);
            bool any = IsInvoking() && IsInvoking("Tick");
            CancelInvoke("Tick");
            CancelInvoke();
        }

        public void Clones(SceneObject source, Transform parent)
        {
            SceneObject copy = Object.Clone(source);
            SceneObject under = Object.Clone(source, parent);
            SceneObject kept = Object.Clone(source, parent, true);
            SceneObject placed = Object.Clone(source, Vector3.Zero, Quaternion.Identity);
            SceneObject both = Object.Clone(source, Vector3.One, Quaternion.Identity, parent);
            Caller self = Object.Clone(this);
        }

        void Tick() { }
    }
}
