using System;
using System.Runtime.CompilerServices;

namespace Kavra.Net
{
    public enum EnginePacketType
    {
        UNKNOWN = -1,
        OPEN = 0,
        CLOSE = 1,
        PING = 2,
        PONG = 3,
        MESSAGE = 4,
        UPGRADE = 5,
        NOOP = 6,
    }

    public enum SocketPacketType
    {
        UNKNOWN = -1,
        CONNECT = 0,
        DISCONNECT = 1,
        EVENT = 2,
        ACK = 3,
        ERROR = 4,
        BINARY_EVENT = 5,
        BINARY_ACK = 6,
        CONTROL = 7,
    }

    // One Engine.IO packet; for messages it carries one Socket.IO packet.
    public class Packet
    {
        public EnginePacketType enginePacketType;
        public SocketPacketType socketPacketType;
        public int attachments;
        public string nsp;
        public int id;
        public JSONObject json;

        public Packet() : this(EnginePacketType.UNKNOWN) { }
        public Packet(EnginePacketType enginePacketType)
            : this(enginePacketType, SocketPacketType.UNKNOWN, -1, "/", -1, null) { }
        public Packet(EnginePacketType enginePacketType, SocketPacketType socketPacketType, int attachments, string nsp, int id,
                      JSONObject json)
        {
            this.enginePacketType = enginePacketType;
            this.socketPacketType = socketPacketType;
            this.attachments = attachments;
            this.nsp = nsp;
            this.id = id;
            this.json = json;
        }

        public override string ToString()
        {
            return string.Format("[Packet: enginePacketType={0}, socketPacketType={1}, attachments={2}, nsp={3}, id={4}, json={5}]",
                                 enginePacketType, socketPacketType, attachments, nsp, id, json);
        }
    }

    // The error of the event socket's codec and client.
    public class SocketIOException : Exception
    {
        public SocketIOException() { }
        public SocketIOException(string message) : base(message) { }
        public SocketIOException(string message, Exception inner) : base(message, inner) { }
    }

    public class Encoder
    {
        // SocketIOException "Packet encoding failed: …".
        public string Encode(Packet packet)
        {
            if (packet == null) throw new ArgumentNullException("packet");
            JSONObject json = packet.json;
            return EncodeNative((int)packet.enginePacketType, (int)packet.socketPacketType, packet.attachments, packet.nsp, packet.id,
                                json == null ? null : json.Text, json != null && json.Baked);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string EncodeNative(int engine, int socket, int attachments, string nsp, int id, string json, bool baked);
    }

    public class Decoder
    {
        // SocketIOException "Packet decoding failed: " + message; a payload that is not JSON is logged and left out.
        public Packet Decode(string message)
        {
            string[] f = DecodeNative(message ?? "");
            return new Packet((EnginePacketType)int.Parse(f[0]), (SocketPacketType)int.Parse(f[1]), int.Parse(f[2]), f[3], int.Parse(f[4]),
                              JSONObject.FromNative(int.Parse(f[5]), f[6]));
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] DecodeNative(string message);
    }

    public class Parser
    {
        // The event of an EVENT packet's array; SocketIOException for a count, name or argument it cannot take.
        public SocketIOEvent Parse(JSONObject json)
        {
            if (json == null) throw new ArgumentNullException("json");
            string[] f = ParseNative(json.Text, json.Baked);
            return new SocketIOEvent(f[0], JSONObject.FromNative(int.Parse(f[1]), f[2]));
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] ParseNative(string json, bool baked);
    }
}
