using Framework.i18N;
using Kavra.Core;

namespace HotUpdateScripts
{
    // The demo's localised lines: the framework's table in the player's chosen language, then the game's own
    // phrase tables (answered in zh-cn).
    public static class LocalizedGreeting
    {
        public static void Show()
        {
            Localization.ChangeLanguage("en-us");
            Log.Print("Localised: " + Localization.GetString("demo.greeting") + " / " + Localization.GetString("demo.bye"));
            Log.Print("Phrases: " + I18NManager.GetString("menu.start") + " / " + I18NManager.GetCodeString("1001"));
        }
    }
}
