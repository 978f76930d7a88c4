package kavra.engine;

// The engine's player class on the Java side: the activity channel code calls, and the way back into the
// engine, a message to a scene object by name (delivered on the engine's main thread).
public final class Player {
    public static Object currentActivity;

    public static native void sendMessage(String objectName, String method, String arg);

    private Player() {}
}
