using System;
using System.Runtime.CompilerServices;
using Engine;

// A countdown on game time or real time with a progress callback each frame (0 to 1) and a completion
// callback; it can repeat, pause and remove itself when done. Global timers are recorded by name on scene
// objects that survive scene loads. The timer is native; this is its face. Main thread only.
public sealed class TimerMgr : Component
{
    static readonly Func<TimerMgr> make = () => new TimerMgr();

    TimerMgr() { }

    static TimerMgr Of(ulong id) { return Wrap(id, make); }

    // The global timer of that name, made when none is recorded.
    public static TimerMgr GetIGobalnstance(string timerName) { return Of(GlobalInstance(timerName)); }
    // A new timer on a new scene object; not recorded, not kept across scene loads.
    public static TimerMgr GetTimerMgr(string timerName = "TimerItem") { return Of(NewTimer(timerName)); }
    // Destroys a recorded timer (its scene object stays) and forgets the name; nothing for an unknown one.
    public static void RemoveTimer(string timerName) { RemoveTimerNative(timerName); }

    // A null callback keeps the one of the previous start.
    public void StartTimer(float targetTime, CompleteTimerDel completeTimeHandl, UpdateTimerDel updateTimeHandle = null,
                           bool isIgnoreTimeScale = true, bool isRepeate = false, bool isDestroy = false,
                           bool runlastCompletAction = false)
    {
        StartTimerNative(objectId, targetTime, completeTimeHandl, updateTimeHandle, isIgnoreTimeScale, isRepeate,
                         isDestroy, runlastCompletAction);
    }

    public void PauseTimer() { PauseTimerNative(objectId); }
    public void ContinueTimer() { ContinueTimerNative(objectId); }
    public void ChangeTargetTime(float time) { ChangeTargetTimeNative(objectId, time); }
    public float GetLeftTime() { return GetLeftTimeNative(objectId); }
    public void ReStartTimer() { ReStartTimerNative(objectId); }

    // Real seconds since start-up when the timer ignores the time scale, else scaled game time.
    public float time { get { return GetTime(objectId); } }
    // Log a notice when an ended timer is paused or continued.
    public bool _isLog
    {
        get { return GetIsLog(objectId); }
        set { SetIsLog(objectId, value); }
    }
    public bool _isTimer { get { return GetIsTimer(objectId); } }
    public bool _isEnd { get { return GetIsEnd(objectId); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GlobalInstance(string name);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong NewTimer(string name);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveTimerNative(string name);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void StartTimerNative(ulong id, float target, CompleteTimerDel complete, UpdateTimerDel update,
                                        bool ignoreTimeScale, bool repeat, bool destroy, bool runLastComplete);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void PauseTimerNative(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ContinueTimerNative(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ChangeTargetTimeNative(ulong id, float time);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetLeftTimeNative(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ReStartTimerNative(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetTime(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsLog(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIsLog(ulong id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsTimer(ulong id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsEnd(ulong id);
}
