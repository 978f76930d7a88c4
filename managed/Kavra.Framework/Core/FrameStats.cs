using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // Physics steps per second, counted in the physics step of its own surviving component, and the boot
    // component's debug switch. FPS is the step count of the last completed one-second window (0 in the first).
    public static class GameStats
    {
        public static bool Debug { get { return GetDebug(); } set { SetDebug(value); } }
        public static float FPS { get { return GetFPS(); } }
        public static long TotalFrames { get { return GetTotalFrames(); } }

        // Creates the counting object unless an active one exists.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Initialize();

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetDebug();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetDebug(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFPS();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetTotalFrames();
    }

    // Rendered frames per second, counted by a per-frame task of LifeCycleMgr.
    public static class FpsMonitor
    {
        public static float FPS { get { return GetFPS(); } }
        public static long TotalFrames { get { return GetTotalFrames(); } }

        // Registers the counting task; LifeCycleMgr must exist.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Initialize();

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFPS();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetTotalFrames();
    }
}
