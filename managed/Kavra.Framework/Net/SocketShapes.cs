using System;

namespace Kavra.Net
{
    // A message received by the WebSocket client: text, or binary data.
    public class WebSocketMessageEventArgs : EventArgs
    {
        public readonly string Data;
        public readonly byte[] RawData;
        public readonly bool IsText;

        public WebSocketMessageEventArgs(string data) { Data = data; IsText = true; }
        public WebSocketMessageEventArgs(byte[] rawData) { RawData = rawData; IsText = false; }
    }
}
