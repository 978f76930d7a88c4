using System;

namespace HotUpdateScripts
{
    // The entry points the boot component calls; each leaves a line in the log.
    public static class Program
    {
        public static int SetupCount;

        public static void SetupGame()
        {
            SetupCount++;
            Kavra.Core.Log.Print("SetupGame ran");
        }

        public static void RunGame()
        {
            Kavra.Core.Log.Print("RunGame ran");
        }

        public static Predicate<string> TextPredicate() { return s => s.Length > 0; }
        public static Func<int, int, int> Adder() { return (a, b) => a + b; }
    }
}
