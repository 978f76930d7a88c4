using System;
using System.Runtime.CompilerServices;

namespace Framework.i18N
{
    // The game's own interface-text tables: every text request is answered in "zh-cn". The work is native.
    public static class I18NManager
    {
        public const string CsvLoc = "Assets/HotUpdateResources/DynamicCsv/LanguageUI.csv";
        public const string CodeCsvLoc = "Assets/HotUpdateResources/DynamicCsv/T41_CodeKey.csv";

        public static string CurrentLanguage { get { return GetCurrentLanguage(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] GetRegionNames();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InitCode();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ChangeLanguage(string lang);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetString(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetCodeString(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string _getExactValue(string cell);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetCurrentLanguage();
    }

    // Shows the phrase of its key in the interface text of its scene object, optionally as a format filled
    // with arguments ({0}, {1} …; each argument shown as its ToString()).
    public sealed class I18NText : Engine.Component
    {
        internal I18NText() { }

        public string key { get { return GetKey(this); } }

        public void SetKey(string id) { SetKeyNative(this, id); }
        public void SetKey(string id, params object[] p) { SetKeyWithParam(this, id, Texts(p)); }
        public void SetParam(params object[] p) { SetParamNative(this, Texts(p)); }
        public void SetText() { SetTextNative(this); }

        static string[] Texts(object[] p)
        {
            if (p == null) return new string[0];
            var texts = new string[p.Length];
            for (int i = 0; i < p.Length; ++i) texts[i] = p[i] == null ? "" : p[i].ToString();
            return texts;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetKey(I18NText self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetKeyNative(I18NText self, string id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetKeyWithParam(I18NText self, string id, string[] p);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetParamNative(I18NText self, string[] p);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTextNative(I18NText self);
    }
}
