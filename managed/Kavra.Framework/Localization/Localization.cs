using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The framework's text localisation: phrases by language and key from the content package's table, the
    // chosen language kept in the stored settings. The work is native.
    public static class Localization
    {
        public const string CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";

        public static string CurrentLanguage { get { return GetCurrentLanguage(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ChangeLanguage(string lang);
        // The phrase in the current language, "[invalid key: …]" or "[invalid language: …]"; never throws.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetString(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string _getExactValue(string cell);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetCurrentLanguage();
    }

    // Shows the phrase of its key in the interface text of its scene object, refreshed 100 ms after each
    // language change.
    public sealed class LocalizedText : Engine.Component
    {
        internal LocalizedText() { }

        public string key
        {
            get { return GetKey(this); }
            set { SetKey(this, value); }
        }

        public void SetText() { SetTextNative(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetKey(LocalizedText self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetKey(LocalizedText self, string key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTextNative(LocalizedText self);
    }
}
