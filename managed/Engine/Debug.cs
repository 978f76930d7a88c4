using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // The engine's log levels, numbered as the native log numbers them.
    public enum LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 }

    // The engine's log. Messages become text here (culture-free for numbers, "Null" for null) and go to the
    // native log, whose handler decides where they end up.
    public static class Debug
    {
        public static void Log(object message) { LogText((int)LogType.Log, Internal.HostSupport.MessageText(message)); }
        public static void LogWarning(object message) { LogText((int)LogType.Warning, Internal.HostSupport.MessageText(message)); }
        public static void LogError(object message) { LogText((int)LogType.Error, Internal.HostSupport.MessageText(message)); }
        public static void LogAssertion(object message) { LogText((int)LogType.Assert, Internal.HostSupport.MessageText(message)); }
        // The exception with its managed stack trace; a null exception throws NullReferenceException.
        public static void LogException(Exception exception) { LogExceptionObject(exception); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void LogText(int type, string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void LogExceptionObject(Exception exception);
    }
}
