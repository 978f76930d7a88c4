using System;
using Kavra.Core;

namespace HotUpdateScripts
{
    // The demo game's entry points, called by the boot component once the game scene is active.
    public static class Program
    {
        const int ReportAfterFrames = 30;

        public static void SetupGame()
        {
            Log.Print("SetupGame: the demo game sets itself up");
        }

        public static void RunGame()
        {
            Log.Print("RunGame: the demo game is running");
            Beacon.Show();
            Tables.DemoTables.LogRows();
            LocalizedGreeting.Show();
            // A per-frame task of the framework's dispatcher, to show the game's code running on the frame loop.
            int frames = 0;
            LifeCycleMgr.Instance.AddUpdateTask(() =>
            {
                if (++frames == ReportAfterFrames) Log.Print("Demo: " + frames + " frames of game code");
            });
        }
    }
}
