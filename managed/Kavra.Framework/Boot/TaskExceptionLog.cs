using System;
using System.Threading.Tasks;

namespace Kavra.Core
{
    // Routes the task library's unobserved exceptions to the engine's exception log. Install subscribes once
    // per domain, however often start-up calls it.
    public static class TaskExceptionLog
    {
        static bool installed;

        public static bool Installed { get { return installed; } }

        public static void Install()
        {
            if (installed) return;
            installed = true;
            TaskScheduler.UnobservedTaskException += OnUnobserved;
        }

        static void OnUnobserved(object sender, UnobservedTaskExceptionEventArgs e)
        {
            Engine.Debug.LogException(e.Exception);
        }
    }
}
