using System;
using System.Runtime.CompilerServices;
using System.Threading.Tasks;
using Engine;

namespace Kavra.Net
{
    // A Socket.IO client over one WebSocket connection, as a component: add it to a scene object, Init it
    // with the server's address and Connect. Handlers, acknowledgements and send completions run on the main
    // thread in the component's per-frame step. The client is native; this is its face. Main thread only.
    public sealed class SocketIOComponent : Component
    {
        const int EventOnly = 0, WithString = 1, WithJson = 2;
        const int Send = 0, SendWithCallback = 1, SendAwaitable = 2;

        SocketIOComponent() { }

        KSocketConfig settings;

        public string url { get { return GetUrl(objectId); } }
        public KSocketConfig config { get { return settings; } }
        public string sid
        {
            get { return GetSid(objectId); }
            set { SetSid(objectId, value ?? ""); }
        }
        // The connection is wanted: from Connect until Close.
        public bool IsConnected { get { return IsConnectedNative(objectId); } }

        // onMessage, when given, takes every received message in place of the built-in handling (on the
        // connection's thread).
        public void Init(string url, KSocketConfig config = null, EventHandler<WebSocketMessageEventArgs> onMessage = null)
        {
            settings = config ?? KSocketConfig.Default();
            Action<string> message = null;
            if (onMessage != null) message = text => onMessage(this, new WebSocketMessageEventArgs(text));
            var c = settings;
            InitNative(objectId, url ?? "", c.debug, c.autoConnect, c.reconnectDelay, c.ackExpirationTime, c.pingInterval, c.pingTimeout,
                       c.eventOpenName, c.eventConnectName, c.eventDisconnectName, c.eventErrorName, c.eventCloseName, message);
        }

        public void Connect() { ConnectNative(objectId); }
        public void Close() { CloseNative(objectId); }
        public void SetHeader(string header, string value) { SetHeaderNative(objectId, header ?? "", value ?? ""); }

        public void On(string ev, Action<SocketIOEvent> callback)
        {
            if (callback == null) throw new ArgumentNullException("callback");
            Action<string, int, string> call = (name, flags, data) => callback(new SocketIOEvent(name, JSONObject.FromNative(flags, data)));
            OnNative(objectId, ev ?? "", callback, call);
        }
        public void Off(string ev, Action<SocketIOEvent> callback) { OffNative(objectId, ev ?? "", callback); }

        public void Emit(string ev) { EmitNative(objectId, EventOnly, ev, "", false, null); }
        public void Emit(string ev, Action<JSONObject> action) { EmitNative(objectId, EventOnly, ev, "", false, AckOf(action)); }
        public void Emit(string ev, string str) { EmitNative(objectId, WithString, ev, str ?? "", false, null); }
        public void Emit(string ev, JSONObject data) { EmitNative(objectId, WithJson, ev, TextOf(data), BakedOf(data), null); }
        public void Emit(string ev, JSONObject data, Action<JSONObject> action)
        {
            EmitNative(objectId, WithJson, ev, TextOf(data), BakedOf(data), AckOf(action));
        }

        public void EmitAsync(string ev, Action<bool> onComplete) { Async(EventOnly, ev, "", false, null, onComplete); }
        public void EmitAsync(string ev, Action<JSONObject> action, Action<bool> onComplete) { Async(EventOnly, ev, "", false, action, onComplete); }
        public void EmitAsync(string ev, string str, Action<bool> onComplete) { Async(WithString, ev, str ?? "", false, null, onComplete); }
        public void EmitAsync(string ev, JSONObject data, Action<bool> onComplete) { Async(WithJson, ev, TextOf(data), BakedOf(data), null, onComplete); }
        public void EmitAsync(string ev, JSONObject data, Action<JSONObject> action, Action<bool> onComplete)
        {
            Async(WithJson, ev, TextOf(data), BakedOf(data), action, onComplete);
        }

        // True once written; false when the connection went down first.
        public Task<bool> EmitAsync(string ev) { return Awaitable(EventOnly, ev, "", false, null); }
        public Task<bool> EmitAsync(string ev, Action<JSONObject> action) { return Awaitable(EventOnly, ev, "", false, action); }
        public Task<bool> EmitAsync(string ev, string str) { return Awaitable(WithString, ev, str ?? "", false, null); }
        public Task<bool> EmitAsync(string ev, JSONObject data) { return Awaitable(WithJson, ev, TextOf(data), BakedOf(data), null); }
        public Task<bool> EmitAsync(string ev, JSONObject data, Action<JSONObject> action)
        {
            return Awaitable(WithJson, ev, TextOf(data), BakedOf(data), action);
        }

        // Sends "41" then "1".
        public void EmitClose() { EmitCloseNative(objectId); }
        public void EmitPacket(Packet packet) { PacketNative(packet, null, Send); }
        public void EmitPacketAsync(Packet packet, Action<bool> onComplete) { PacketNative(packet, onComplete, SendWithCallback); }
        public Task<bool> EmitPacketAsync(Packet packet)
        {
            var done = new TaskCompletionSource<bool>();
            PacketNative(packet, ok => done.TrySetResult(ok), SendAwaitable);
            return done.Task;
        }
        public void EmitMessage(int id, string raw) { EmitPacket(EventPacket(id, raw)); }
        public void EmitMessageAsync(int id, string raw, Action<bool> onComplete) { EmitPacketAsync(EventPacket(id, raw), onComplete); }
        public Task<bool> EmitMessageAsync(int id, string raw) { return EmitPacketAsync(EventPacket(id, raw)); }

        // Calls the handlers of the event's name, each guarded.
        public void EmitEvent(SocketIOEvent ev)
        {
            if (ev == null) throw new ArgumentNullException("ev");
            EmitEventNative(objectId, ev.name ?? "", ev.data == null ? null : ev.data.Text, ev.data != null && ev.data.Baked);
        }
        public void EmitEvent(string name) { EmitEvent(new SocketIOEvent(name)); }

        static Packet EventPacket(int id, string raw)
        {
            return new Packet(EnginePacketType.MESSAGE, SocketPacketType.EVENT, 0, "/", id, JSONObject.Create(raw));
        }
        static string TextOf(JSONObject data) { return data == null ? "null" : data.Text; }
        static bool BakedOf(JSONObject data) { return data != null && data.Baked; }
        static Action<int, string> AckOf(Action<JSONObject> action)
        {
            if (action == null) return null;
            return (flags, data) => action(JSONObject.FromNative(flags, data));
        }

        void Async(int kind, string ev, string arg, bool baked, Action<JSONObject> action, Action<bool> onComplete)
        {
            EmitAsyncNative(objectId, kind, ev, arg, baked, AckOf(action), onComplete, false);
        }
        Task<bool> Awaitable(int kind, string ev, string arg, bool baked, Action<JSONObject> action)
        {
            var done = new TaskCompletionSource<bool>();
            EmitAsyncNative(objectId, kind, ev, arg, baked, AckOf(action), (Action<bool>)(ok => done.TrySetResult(ok)), true);
            return done.Task;
        }
        void PacketNative(Packet packet, Action<bool> done, int mode)
        {
            if (packet == null) throw new ArgumentNullException("packet");
            JSONObject json = packet.json;
            EmitPacketNative(objectId, (int)packet.enginePacketType, (int)packet.socketPacketType, packet.attachments, packet.nsp, packet.id,
                             json == null ? null : json.Text, json != null && json.Baked, done, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitNative(ulong id, string url, bool debug, bool autoConnect, int reconnectDelay, float ackExpirationTime,
                                      float pingInterval, float pingTimeout, string open, string connect, string disconnect, string error,
                                      string close, Action<string> onMessage);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ConnectNative(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CloseNative(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsConnectedNative(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetSid(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetSid(ulong id, string sid);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetUrl(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetHeaderNative(ulong id, string header, string value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void OnNative(ulong id, string ev, Action<SocketIOEvent> identity, Action<string, int, string> call);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void OffNative(ulong id, string ev, Action<SocketIOEvent> identity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmitNative(ulong id, int kind, string ev, string arg, bool baked, Action<int, string> ack);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmitAsyncNative(ulong id, int kind, string ev, string arg, bool baked, Action<int, string> ack, Action<bool> done,
                                           bool awaitable);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmitPacketNative(ulong id, int engine, int socket, int attachments, string nsp, int packetId, string json, bool baked,
                                            Action<bool> done, int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void EmitCloseNative(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void EmitEventNative(ulong id, string name, string data, bool baked);
    }
}
