using System.Runtime.CompilerServices;

namespace Engine
{
    // The application's run state, folders, version, frame rate and quit request. The host sets the folders
    // and flags; game code reads them.
    public static class Application
    {
        // The shape of a receiver of engine log messages: the message, its stack trace and its kind.
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        public static bool IsEditor { get { return GetIsEditor(); } }
        public static bool IsPlaying { get { return GetIsPlaying(); } }
        // Where the application may write (downloads, logs, stored settings).
        public static string WritableDataFolder { get { return GetWritableDataFolder(); } }
        // Read-only content shipped with the application.
        public static string ContentFolder { get { return GetContentFolder(); } }
        public static string Version { get { return GetVersion(); } }
        // Frames per second the player aims for; -1 means the platform default.
        public static int TargetFrameRate { get { return GetTargetFrameRate(); } set { SetTargetFrameRate(value); } }
        public static bool QuitRequested { get { return GetQuitRequested(); } }

        // Ends the run after the current frame.
        public static void Quit() { QuitWith(0); }
        public static void Quit(int exitCode) { QuitWith(exitCode); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsEditor();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsPlaying();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetWritableDataFolder();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetContentFolder();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetVersion();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTargetFrameRate();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTargetFrameRate(int framesPerSecond);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetQuitRequested();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void QuitWith(int exitCode);
    }
}
