using System;
using System.Text;
using Kavra.Core;

namespace HotUpdateScripts.Facade
{
    // Each report is one line the native test compares.
    public static class Constants
    {
        public static string SharedArrays()
        {
            return "objects:" + ReferenceEquals(ConstMgr.NullObjects, ConstMgr.NullObjects) + "/" + ConstMgr.NullObjects.Length +
                   " bytes:" + ReferenceEquals(ConstMgr.NullBytes, ConstMgr.NullBytes) + "/" + ConstMgr.NullBytes.Length;
        }

        public static string TypeTables()
        {
            return Names(ConstMgr.NumTypes) + "|" + Names(ConstMgr.SystemTypes) + "|" + Names(ConstMgr.BuiltInTypes);
        }

        public static string EngineTypes()
        {
            bool all = ConstMgr.EngineTypes.Length > 0;
            foreach (var type in ConstMgr.EngineTypes) all &= type.FullName.Contains("Engine");
            return "all engine:" + all + " has SceneObject:" + (Array.IndexOf(ConstMgr.EngineTypes, typeof(Engine.SceneObject)) >= 0) +
                   " has Log:" + (Array.IndexOf(ConstMgr.EngineTypes, typeof(Log)) >= 0);
        }

        public static string Paths()
        {
            return ConstMgr.DLLBytesFolder + ConstMgr.MainHotDLLName + ConstMgr.BytesExtension + " " + ConstMgr.Bytes2Mb.ToString("R");
        }

        static string Names(Type[] types)
        {
            var names = new string[types.Length];
            for (int i = 0; i < types.Length; i++) names[i] = types[i].Name;
            return string.Join(",", names);
        }
    }

    public static class Texts
    {
        public static string Encrypt(string value, string key) { return CryptoMgr.EncryptStr(value, key); }
        public static string Decrypt(string value, string key) { return CryptoMgr.DecryptStr(value, key); }

        public static string RoundTrip(string value, string key)
        {
            return CryptoMgr.DecryptStr(CryptoMgr.EncryptStr(value, key), key);
        }

        public static string DecryptMalformed(string key)
        {
            try
            {
                return "no failure: " + CryptoMgr.DecryptStr("not base64!", key);
            }
            catch (FormatException)
            {
                return "FormatException";
            }
        }
    }

    public static class Records
    {
        public static string SaveAndLoad(string record)
        {
            APIs.BattleOutPut.SaveRecord(record);
            return "[" + APIs.BattleOutPut.LoadRecord() + "]";
        }
    }

    public static class BindingTypes
    {
        public static string Statics()
        {
            return ClassBind.ComponentType.FullName + "|" + ClassBind.AdapterInterfaceType.FullName + "|" +
                   ClassBind.HotComponentAdapterType.FullName + "|" +
                   ClassBind.AdapterInterfaceType.IsAssignableFrom(ClassBind.HotComponentAdapterType) + "|" +
                   typeof(Engine.Component).IsAssignableFrom(ClassBind.HotComponentAdapterType);
        }
    }

    // A script component hosted by the native HotComponentAdapter.
    public class Hosted : Engine.ScriptComponent
    {
    }

    public static class Adaptors
    {
        public static string Describe(Engine.Component component)
        {
            HotComponentAdapter.Adaptor adaptor = HotComponentAdapter.Adaptor.Of(component);
            if ((object)adaptor == null) return "none";
            IHotAdaptor asInterface = adaptor;
            return "instance:" + ReferenceEquals(adaptor.instance, component) + " interface:" + ReferenceEquals(asInterface.Instance, component) +
                   " same:" + ReferenceEquals(adaptor, HotComponentAdapter.Adaptor.Of(component)) +
                   " object:" + adaptor.sceneObject.name + " enabled:" + adaptor.enabled +
                   " domain:" + (adaptor.appdomain == AppDomain.CurrentDomain);
        }

        // GetComponent of the adaptor's class, on its object and through one of its components.
        public static string ByGetComponent(Engine.Component component)
        {
            var onObject = component.sceneObject.GetComponent<HotComponentAdapter.Adaptor>();
            var onComponent = component.GetComponent(typeof(HotComponentAdapter.Adaptor));
            if ((object)onObject == null) return "none";
            return "same:" + ReferenceEquals(onObject, HotComponentAdapter.Adaptor.Of(component)) + "/" + ReferenceEquals(onComponent, onObject);
        }

        // Adaptors kept in a list, as game code may.
        public static string InList(Engine.Component a, Engine.Component b)
        {
            var list = new System.Collections.Generic.List<HotComponentAdapter.Adaptor> { HotComponentAdapter.Adaptor.Of(a), HotComponentAdapter.Adaptor.Of(b) };
            return list.Count + ":" + (list[0] != list[1]) + ":" + list.IndexOf(HotComponentAdapter.Adaptor.Of(b));
        }
    }

    public static class Dialogs
    {
        public static MessageBox Show(string title) { return MessageBox.Show(title, "content", "ok", "no"); }

        public static string SceneObjectOf(MessageBox box)
        {
            Engine.SceneObject sceneObject = box.sceneObject;
            return sceneObject == null ? "null" : sceneObject.name + ":" + sceneObject.activeSelf;
        }
    }

    public static class Boot
    {
        public static string Domain()
        {
            return "latest:" + (InitKavra.Appdomain == AppDomain.CurrentDomain) + " null:" + (InitKavra.Appdomain == null) +
                   " success:" + InitKavra.Success;
        }

        public static string Reload()
        {
            InitKavra.HotReload();
            return Domain();
        }
    }
}
