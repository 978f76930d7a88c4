using System;

namespace Kavra.Net
{
    // An acknowledgement the client waits for, by the id its event was sent with.
    public class Ack
    {
        public int packetId;
        public DateTime time;
        public Action<JSONObject> action;

        public Ack(int packetId, Action<JSONObject> action)
        {
            this.packetId = packetId;
            time = DateTime.Now;
            this.action = action;
        }

        public void Invoke(JSONObject json) { action(json); }

        public override string ToString() { return string.Format("[Ack: packetId={0}, time={1}, action={2}]", packetId, time, action); }
    }
}
