using System;
using System.Runtime.CompilerServices;
using Engine;
using HotUpdateScripts.Scripts.NewFight.TweenAction;

namespace HotUpdateScripts.Scripts.NewFight.Manager
{
    // The battle's fixed-step scheduler: every action advances by one step per OnFrameMove. Handles start at
    // 1000 and are never reused; new actions wait for the next step. The scheduler is native; this is its
    // face. Main thread only.
    public class FrameActionManager
    {
        public static readonly FrameActionManager Instance = new FrameActionManager();

        FrameActionManager() { }

        public int CreateMoveTo(Transform node, Vector3 startPos, Vector3 endPos, float time, Action callback, Action updateCallback, bool canPause)
        { return CreateMoveToNative(node, startPos, endPos, time, callback, updateCallback, canPause); }
        public int CreateMoveDir(Transform node, Vector3 startPos, Vector3 endPos, float length, Action callback, Action updateCallback, bool canPause)
        { return CreateMoveDirNative(node, startPos, endPos, length, callback, updateCallback, canPause); }
        public int CreateRotate(Transform node, float startRotation, float endRotation, float time, Action callback, bool canPause)
        { return CreateRotateNative(node, startRotation, endRotation, time, callback, canPause); }
        // A time of 0 or less schedules nothing: endCallBack, then updateCallBack(0), run now and 0 is returned.
        public int CreateTimer(float time, Action endCallBack, bool canPause, Action<int> updateCallBack, int frameSpace)
        { return CreateTimerNative(time, endCallBack, canPause, updateCallBack, frameSpace); }
        public int CreateRepeatTimer(float time, Action callback, int count, bool canPause)
        { return CreateRepeatTimerNative(time, callback, count, canPause); }
        public int CreateBessel1(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, float time, Action callback, Action<Vector2> updateCallBack, bool canPause)
        { return CreateBessel1Native(node, startPos, endPos, c1, time, callback, updateCallBack, canPause); }
        public int CreateBessel2(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, Vector3 c2, float time, Action callback, Action<Vector2> updateCallBack, bool canPause)
        { return CreateBessel2Native(node, startPos, endPos, c1, c2, time, callback, updateCallBack, canPause); }
        // Schedule nothing: 999 is below every handle.
        public int CreateBesselRotate1(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, float time, Action callback, bool canPause) { return 999; }
        public int CreateBesselRotate2(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, Vector3 c2, float time, Action callback, bool canPause) { return 999; }

        public void OnFrameMove() { OnFrameMoveNative(); }
        public void RemoveActionByHandle(int handle) { RemoveActionByHandleNative(handle); }
        public void Clear() { ClearNative(); }
        public bool CheckHandle(int handle) { return CheckHandleNative(handle); }
        public void Pause() { PauseNative(); }
        public void Resume() { ResumeNative(); }
        public int GetUnique() { return GetUniqueNative(); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetOneFrameTime();

        public bool PauseState { get { return GetPauseState(); } }
        // The running handles in stepping order, and the pending ones.
        public int[] DoActionDic { get { return RunningHandles(); } }
        public int[] AddActionDic { get { return PendingHandles(); } }

        // Schedules an action of game code (derived from FrameActionBase) as the Create operations do.
        public void AddAction(FrameActionBase action)
        {
            if (action == null) throw new ArgumentNullException("action");
            AddActionNative(action.NativePart);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateMoveToNative(Transform node, Vector3 startPos, Vector3 endPos, float time, Action callback, Action updateCallback, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateMoveDirNative(Transform node, Vector3 startPos, Vector3 endPos, float length, Action callback, Action updateCallback, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateRotateNative(Transform node, float startRotation, float endRotation, float time, Action callback, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateTimerNative(float time, Action endCallBack, bool canPause, Action<int> updateCallBack, int frameSpace);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateRepeatTimerNative(float time, Action callback, int count, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateBessel1Native(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, float time, Action callback, Action<Vector2> updateCallBack, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateBessel2Native(Transform node, Vector3 startPos, Vector3 endPos, Vector3 c1, Vector3 c2, float time, Action callback, Action<Vector2> updateCallBack, bool canPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnFrameMoveNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveActionByHandleNative(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool CheckHandleNative(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PauseNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResumeNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetUniqueNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetPauseState();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int[] RunningHandles();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int[] PendingHandles();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddActionNative(long part);
    }
}

namespace HotUpdateScripts.Scripts.NewFight.TweenAction
{
    // The base of an action class of game code: override Update (the intermediate steps) and EndUpdate (the
    // period's last step); schedule it with FrameActionManager.Instance.AddAction. Constructing draws a
    // handle. Its state lives with its native part.
    public abstract class FrameActionBase
    {
        readonly long part;
        Action callBack;

        protected FrameActionBase(float time, Action callBack, bool canPause, int frameSpace)
        {
            this.callBack = callBack;
            part = CreateNative(this, time, callBack, canPause, frameSpace);
            Handle = HandleOf(part);
        }
        ~FrameActionBase() { ReleaseNative(part); }

        internal long NativePart { get { return part; } }

        public readonly int Handle;
        public bool CanPause { get { return GetField(part, 0) != 0; } set { SetField(part, 0, value ? 1 : 0); } }
        public int FrameNum { get { return GetField(part, 1); } set { SetField(part, 1, value); } }
        public int CurFrameNum { get { return GetField(part, 2); } set { SetField(part, 2, value); } }
        public bool PauseState { get { return GetField(part, 3) != 0; } set { SetField(part, 3, value ? 1 : 0); } }
        public int RepeatNum { get { return GetField(part, 4); } set { SetField(part, 4, value); } }
        public int FrameSpace { get { return GetField(part, 5); } set { SetField(part, 5, value); } }
        public Action CallBack { get { return callBack; } set { callBack = value; SetCallBack(part, value); } }

        public virtual void OnFrameMove(bool isPause) { OnFrameMoveNative(part, isPause); }
        public virtual void Execute() { ExecuteNative(part); }
        public virtual void Pause() { PauseNative(part); }
        public virtual void Resume() { ResumeNative(part); }
        public virtual void Reset() { CurFrameNum = 0; }
        public abstract void Update();
        public abstract void EndUpdate();
        public virtual void Finish() { }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern long CreateNative(FrameActionBase self, float time, Action callBack, bool canPause, int frameSpace);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ReleaseNative(long part);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int HandleOf(long part);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetField(long part, int field);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetField(long part, int field, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetCallBack(long part, Action callBack);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnFrameMoveNative(long part, bool isPause);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ExecuteNative(long part);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PauseNative(long part);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResumeNative(long part);
    }
}

namespace Framework.Utility.Helper
{
    // Quadratic and cubic Bezier points and derivatives (t clamped, except the quadratic derivative), and the
    // length of a quadratic curve in the plane.
    public static class Bezier
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float CalculateCalculusValue(float t, Vector2 vecA, Vector2 vecB, Vector2 vecC);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetCurveLenght(Vector2 vecA, Vector2 vecB, Vector2 vecC);
    }
}
