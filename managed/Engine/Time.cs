using System.Runtime.CompilerServices;

namespace Engine
{
    // Time as components see it, in seconds: game time is scaled by TimeScale; inside a physics step GameTime
    // is the physics time and DeltaTime the fixed step.
    public static class Time
    {
        public static float GameTime { get { return GetGameTime(); } }
        public static float DeltaTime { get { return GetDeltaTime(); } }
        // Above 0; other values are refused.
        public static float FixedDeltaTime { get { return GetFixedDeltaTime(); } set { SetFixedDeltaTime(value); } }
        public static float FixedTime { get { return GetFixedTime(); } }
        public static float UnscaledTime { get { return GetUnscaledTime(); } }
        public static float UnscaledDeltaTime { get { return GetUnscaledDeltaTime(); } }
        public static float MaximumDeltaTime { get { return GetMaximumDeltaTime(); } set { SetMaximumDeltaTime(value); } }
        public static float RealTimeSinceStartup { get { return GetRealTimeSinceStartup(); } }
        public static double RealTimeSinceStartupAsDouble { get { return GetRealTimeSinceStartupAsDouble(); } }
        // Not negative; other values are refused.
        public static float TimeScale { get { return GetTimeScale(); } set { SetTimeScale(value); } }
        public static long FrameCount { get { return GetFrameCount(); } }
        public static bool InFixedStep { get { return GetInFixedStep(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetGameTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetDeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFixedDeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFixedDeltaTime(float seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFixedTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetUnscaledTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetUnscaledDeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetMaximumDeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetMaximumDeltaTime(float seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetRealTimeSinceStartup();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern double GetRealTimeSinceStartupAsDouble();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetTimeScale();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTimeScale(float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetFrameCount();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetInFixedStep();
    }
}
