using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The framework's logging front: fixed prefixes and colour markup in front of the engine's log. The two
    // switches live natively, so native and managed callers see the same values.
    public static class Log
    {
        // Plain, warning and highlight calls write only while it is on.
        public static bool OpenLog { get { return GetOpenLog(); } set { SetOpenLog(value); } }
        // Read by the log replacements of managed code; the error calls here always write.
        public static bool OpenLogError { get { return GetOpenLogError(); } set { SetOpenLogError(value); } }

        // "[Kavra] " + the message's text ("" for null).
        public static void Print(object message) { PrintObjectText(message == null ? "" : message.ToString()); }
        // "[>>] " + str.
        public static void Print(string str) { PrintText(str); }
        public static void PrintWarning(object message) { PrintWarningText(message == null ? "" : message.ToString()); }
        public static void Warning(string str) { WarningText(str); }
        public static void Highlight(string str) { HighlightText(str); }
        public static void PrintError(object message) { PrintErrorText(message == null ? "" : message.ToString()); }
        public static void Error(string str) { ErrorText(str); }
        // A null exception throws NullReferenceException.
        public static void Exception(System.Exception e) { ExceptionText(e.Message); }
        public static void Exception(string str) { ExceptionText(str); }
        // Logs nothing: appends str and a line feed to the in-memory error log.
        public static void ErrorAndRecord(string str) { ErrorAndRecordText(str); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetOpenLog();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOpenLog(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetOpenLogError();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOpenLogError(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PrintText(string str);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PrintObjectText(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PrintWarningText(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void WarningText(string str);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void HighlightText(string str);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PrintErrorText(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ErrorText(string str);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ExceptionText(string message);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ErrorAndRecordText(string str);
    }
}
