namespace Kavra.Net
{
    // One event of the event-socket client: its name and its JSON data, or none.
    public class SocketIOEvent
    {
        public string name;
        public JSONObject data;

        public SocketIOEvent(string name) : this(name, null) { }
        public SocketIOEvent(string name, JSONObject data)
        {
            this.name = name;
            this.data = data;
        }

        public override string ToString() { return string.Format("[SocketIOEvent: name={0}, data={1}]", name, data); }
    }
}
