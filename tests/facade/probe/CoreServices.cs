// Locals only pin down the result types game code relies on; nothing reads them.
#pragma warning disable 219

using System;
using System.Collections;
using System.Reflection;
using System.Threading.Tasks;
using Kavra.Core;

namespace HotUpdateScripts.Probe
{
    // Game code written against the framework's core services exactly as a game would write it. Only compiled:
    // a member that is missing or has another shape breaks the build.
    public class CoreServices
    {
        public void Dispatcher(object owner, MethodInfo method, Engine.SceneObject parent)
        {
            LifeCycleMgr.Initialize();
            LifeCycleMgr mgr = LifeCycleMgr.Instance;
            mgr.AddAwakeItem(owner, method);
            mgr.AddOnEnableItem(owner, method);
            mgr.AddStartItem(owner, method);
            mgr.AddUpdateItem(owner, method);
            mgr.AddUpdateItem(owner, method, parent);
            mgr.AddLateUpdateItem(owner, method);
            mgr.AddLateUpdateItem(owner, method, parent);
            mgr.AddFixedUpdateItem(owner, method);
            mgr.AddFixedUpdateItem(owner, method, parent);
            mgr.AddOnceTaskItem(owner, () => { }, () => true);
            Guid task = mgr.AddUpdateTask(() => { });
            Guid guarded = mgr.AddUpdateTask(() => { }, () => false);
            mgr.RemoveUpdateItem(task);
            mgr.RemoveUpdateItem(guarded);
            mgr.RemoveLateUpdateItem(owner);
            mgr.RemoveFixedUpdateItem(owner);
            mgr.Reset();
        }

        public async Task DelayedActions()
        {
            ThreadMgr.Initialize();
            ThreadMgr.Activate();
            ThreadMgr.Deactivate();
            await ThreadMgr.QueueOnMainThread(() => { });
            await ThreadMgr.QueueOnMainThread(() => { }, 0.5f);
            await ThreadMgr.QueueOnMainThread<int>(n => { }, 3);
            await ThreadMgr.QueueOnMainThread<string>(s => { }, "x", 1f);
            await ThreadMgr.QueueOnMainThread(o => { }, (object)"x");
            await ThreadMgr.QueueOnOtherThread(() => { });
            await ThreadMgr.QueueOnOtherThread(() => { }, 0.1f);
            await ThreadMgr.QueueOnOtherThread<int>(n => { }, 1, 0.1f);
            ThreadTaskAwaiter awaiter = ThreadMgr.QueueOnMainThread(() => { });
            bool done = awaiter.IsCompleted;
            awaiter.GetResult();
            int index = ThreadMgr.GetIndex();
            ThreadMgr.SetCompleted(index);
            ThreadMgr.Stop();
            await TimeMgr.Delay(1);
        }

        public void Routines(IEnumerator routine)
        {
            CoroutineMgr.Initialize();
            var handle = CoroutineMgr.Instance.StartCoroutine(routine);
            CoroutineMgr.Instance.StopCoroutine(handle);
            CoroutineMgr.Instance.StopCoroutine(routine);
            CoroutineMgr.Instance.StopAllCoroutines();
            float fps = GameStats.FPS + FpsMonitor.FPS;
            long frames = GameStats.TotalFrames + FpsMonitor.TotalFrames;
            GameStats.Initialize();
            FpsMonitor.Initialize();
        }

        public void Logging(Exception error)
        {
            Log.OpenLog = Log.OpenLog;
            Log.OpenLogError = Log.OpenLogError;
            Log.Print((object)1);
            Log.Print("text");
            Log.PrintWarning((object)2);
            Log.Warning("text");
            Log.Highlight("text");
            Log.PrintError((object)3);
            Log.Error("text");
            Log.Exception(error);
            Log.Exception("text");
            Log.ErrorAndRecord("text");
        }

        public void Constants()
        {
            byte[] bytes = ConstMgr.NullBytes;
            object[] objects = ConstMgr.NullObjects;
            Type[][] tables = { ConstMgr.NumTypes, ConstMgr.SystemTypes, ConstMgr.EngineTypes, ConstMgr.BuiltInTypes };
        }

        public void Observables()
        {
            var health = new BindableProperty<int>(3);
            health.OnChange += value => { };
            health.OnChangeWithOldVal += (oldValue, newValue) => { };
            health.Value = 4;
            int now = health;
            string text = health.ToString();
            health.Clear();
            var name = new BindableProperty<string>();
            name.Value = "a";
        }

        public void Boot()
        {
            AppDomain domain = InitKavra.Appdomain;
            bool loaded = InitKavra.Success;
            if (!loaded) InitKavra.HotReload();
            string cipher = CryptoMgr.EncryptStr("value", "0123456789abcdef");
            string plain = CryptoMgr.DecryptStr(cipher, "0123456789abcdef");
        }

        public void Dialog()
        {
            MessageBox box = MessageBox.Show("title", "content", "ok", "no");
            box.onComplete = answer => { if (answer == MessageBox.EventId.Ok || answer == MessageBox.EventId.No) { } };
            Action<MessageBox.EventId> current = box.onComplete;
            box.isOk = !box.isOk;
            Engine.SceneObject dialog = box.sceneObject;
            MessageBox.CloseAll();
            MessageBox.Dispose();
        }

        public IEnumerator WaitForDialog()
        {
            yield return MessageBox.Show("title", "content", "ok", "no");
        }

        public void Records()
        {
            APIs.BattleOutPut.SaveRecord("record");
            string record = APIs.BattleOutPut.LoadRecord();
        }
    }
}
