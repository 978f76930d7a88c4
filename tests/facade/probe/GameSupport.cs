// Locals only pin down the result types game code relies on; nothing reads them.
#pragma warning disable 219

using System;
using System.Collections.Generic;
using System.Threading.Tasks;
using Engine;
using Engine.UI;
using Framework.Customer;
using Framework.Utility.CsvHelper;
using Framework.Utility.Helper;
using HotUpdateScripts.Scripts.NewFight.Manager;
using Kavra.Core;
using Vessa;

namespace HotUpdateScripts.Probe
{
    // Game code against the content, binding, extension-point and game-support faces. Only compiled.
    public class Content
    {
        public async Task Loads()
        {
            Engine.Object any = AssetComponent.Load("a.png", "Main");
            TextFile text = AssetComponent.Load<TextFile>("a.txt", "Main");
            Engine.Object later = await AssetComponent.LoadAsync("a.png", "Main");
            TextFile laterText = await AssetComponent.LoadAsync<TextFile>("a.txt", "Main");
            LoadHandler handler;
            AssetComponent.Load(out handler, "a.png", true, "Main");
            AssetComponent.Load(out handler, "a.png", "Main");
            AssetComponent.Load<TextFile>(out handler, "a.txt", false, "Main");
            AssetComponent.Load<TextFile>(out handler, "a.txt", "Main");
            await AssetComponent.LoadAsync(out handler, "a.png", true, "Main");
            await AssetComponent.LoadAsync(out handler, "a.png", "Main");
            await AssetComponent.LoadAsync<TextFile>(out handler, "a.txt", true, "Main");
            await AssetComponent.LoadAsync<TextFile>(out handler, "a.txt", "Main");
            handler.UnLoad();
            LoadHandlerBase released = handler;
            released.UnLoad();
            AssetComponent.UnLoad(released);
            LoadSceneHandler scene = AssetComponent.LoadScene("s.unity", "Main");
            LoadSceneHandler sceneLater = await AssetComponent.LoadSceneAsync("s.unity", "Main");
            float progress = scene.GetProgress();
            scene.UnLoad();
            AssetComponent.ForceUnLoadAll();
            AssetComponent.UnLoadAllAssets();
            AssetComponent.UnLoadAllNoHandlerAssets();
            AssetComponent.UnLoadAllHaveHandlerAssets();
            AssetComponent.UnLoadPackageAssets("Main");
            AssetComponent.UnLoadPackageNoHandlerAssets("Main");
            AssetComponent.UnLoadPackageHaveHandlerAssets("Main");
            AssetComponent.UnLoadByPath("a.png", "Main");
        }
    }

    public class Binding
    {
        public void Classes(ClassBind bind)
        {
            var data = new ClassData();
            data.classNamespace = "HotUpdateScripts";
            data.className = "Hero";
            data.activeAfter = false;
            object instance = bind.AddClass(data);
            bind.Active(data);
        }
    }

    [ClassBindIgnore]
    public class Dragged : MyDarg
    {
        public override void KOnDrag(PointerEventData eventData) { }
        public override void KOnBeginDrag(PointerEventData eventData) { }
        public override void KOnEndDrag(PointerEventData eventData) { }
        public void Direct(PointerEventData data) { KOnDrag(data); }
    }

    public class Pointed : MyIPointer
    {
        public override void KOnPointerDown(PointerEventData eventData) { }
        public override void KOnPointerUp(PointerEventData eventData) { }
        public override void KOnPointerExit(PointerEventData eventData) { }
        public override void KOnPointerClick(PointerEventData eventData) { }
    }

    public class Selected : MyISelect
    {
        public override void KOnSelect(BaseEventData eventData) { }
        public override void KOnDeselect(BaseEventData eventData) { }
    }

    public class Stick : MyJoystick
    {
        public override void KOnDrag(PointerEventData eventData) { }
        public override void KOnBeginDrag(PointerEventData eventData) { }
        public override void KOnEndDrag(PointerEventData eventData) { }
    }

    public class Hole : MyGuideOutMask
    {
        public override bool KIsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return true; }
    }

    public class ByDistance : MyIComparer<AStar.ANode>
    {
        public override int ILCompare(AStar.ANode x, AStar.ANode y) { return x.fn.CompareTo(y.fn); }
    }

    public class HeroCsv : BasicCsv
    {
        public override void AnalysisCsv(List<string> list, Action action) { if (action != null) action(); }
        public override string Path { get { return "Assets/HotUpdateResources/DynamicCsv/Hero.csv"; } set { } }
    }

    public class Support
    {
        public void Tables()
        {
            int i = CustomerGenCsv.ToInt("1");
            float f = CustomerGenCsv.ToFloat("1.5");
            int[] ints = CustomerGenCsv.ToIntArray("1|2");
            float[] floats = CustomerGenCsv.ToFloatArray("1|2");
            bool[] bools = CustomerGenCsv.ToBoolArray("true|false");
            string[] texts = CustomerGenCsv.ToStringArray("a|b");
            Vector2 v = CustomerGenCsv.ToVector2("1_2");
            Vector2[] vs = CustomerGenCsv.ToVector2Array("1_2|3_4");
            int[,] grid = CustomerGenCsv.ToInt2Array("1_2|3_4");
            int[,] auto = CustomerGenCsv.ToAutoInt2Array("1_2|3_4");
            object none = CustomerGenCsv.ToNull();
            var table = CsvFunctions.GetCsv<HeroCsv>("HeroCsv");
            CsvFunctions.RegisterCsv("HeroCsv", table);
            table.InitCsv(() => { });
            HeroCsv same = CsvAssistant.AsPlus<HeroCsv>(table);
        }

        public void Battle(Transform node)
        {
            FrameActionManager frames = FrameActionManager.Instance;
            int move = frames.CreateMoveTo(node, Vector3.Zero, Vector3.One, 1f, () => { }, () => { }, true);
            int timer = frames.CreateTimer(1f, () => { }, true, step => { }, 1);
            int repeat = frames.CreateRepeatTimer(1f, () => { }, 3, true);
            int curve = frames.CreateBessel1(node, Vector3.Zero, Vector3.One, Vector3.Up, 1f, () => { }, p => { }, false);
            frames.OnFrameMove();
            frames.RemoveActionByHandle(move);
            bool alive = frames.CheckHandle(timer);
            frames.Pause();
            frames.Resume();
            frames.Clear();
            float step1 = FrameActionManager.GetOneFrameTime();

            AStar.ANode path = AStar.Instance.Execute(new int[3, 3], 0, 0, 2, 2, 1, true);
            AStar.Instance.DisplayPath(path);
            AStar.Point at = path.point;
            int x = at.x + at.y;
            AStar.ANode back = path.parent;

            var random = new MyRandom(42L, 0, 10);
            long next = random.nextInt();
        }

        public void Helpers(Camera camera)
        {
            CameraHelper.AutoCalculateVerticalCameraOrthographicSize(camera, 1920, 1080);
            Type[] derived = ClassHelper.GetAllDerivedTypesIL(typeof(BasicCsv));
            var first = new Dictionary<string, int>();
            CameraHelper.Merge(first, new Dictionary<string, int>());
        }

        public void Timers()
        {
            TimerMgr global = TimerMgr.GetIGobalnstance("round");
            TimerMgr item = TimerMgr.GetTimerMgr();
            TimerMgr named = TimerMgr.GetTimerMgr("named");
            global.StartTimer(3f, () => { }, progress => { }, true, false, false, false);
            item.StartTimer(3f, () => { });
            global.PauseTimer();
            global.ContinueTimer();
            global.ChangeTargetTime(1f);
            float left = global.GetLeftTime();
            global.ReStartTimer();
            TimerMgr.RemoveTimer("round");
        }

        public void Spread(CilpFPS spread)
        {
            spread.AddFPS(100, 10, index => { });
            spread.AddFPS(new List<string> { "a" }, 1, item => { });
        }

        public void Channel(AndroidCallBack answers)
        {
            AndroidSDKAgent.SDKLogin();
            AndroidSDKAgent.SDKLogout();
            AndroidSDKAgent.SDKLoginGame("u", "s", "r", "n", "sn", "1", "0", "g", "2", "t0", "t1");
            AndroidSDKAgent.SDKCreateRole("u", "s", "r", "n", "sn", "1", "0", "g", "2", "t0", "t1");
            AndroidSDKAgent.SDKPlayerInfo("u", "s", "r", "n", "sn", "1", "0", "g", "2", "t0", "t1");
            string channel = AndroidSDKAgent.SDKChannelId();
            AndroidSDKAgent.showUserAgrement();
            AndroidSDKAgent.helpService("uid", "sid", "name", "rid");
            answers.Set_LoginSuccessCallBack(token => { });
            answers.Set_LoginFailCallBack(() => { });
            answers.Set_LoginOutCallBack(() => { });
        }
    }
}
