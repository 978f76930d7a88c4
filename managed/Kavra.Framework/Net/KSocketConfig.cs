namespace Kavra.Net
{
    // The settings of SocketIOComponent.
    public class KSocketConfig
    {
        public bool debug = false;
        public bool autoConnect = false;
        // Milliseconds the background loops pause between checks.
        public int reconnectDelay = 5;
        // Seconds after which a pending acknowledgement is dropped.
        public float ackExpirationTime = 30;
        public float pingInterval = 25;
        public float pingTimeout = 60;
        public string eventOpenName = "open";
        public string eventConnectName = "connect";
        public string eventDisconnectName = "disconnect";
        public string eventErrorName = "error";
        public string eventCloseName = "close";

        public static KSocketConfig Default() { return new KSocketConfig(); }
    }
}
