namespace HotUpdateScripts
{
    // The entry points the boot component calls.
    public static class Program
    {
        public static void SetupGame() { Kavra.Core.Log.Print("SetupGame ran"); }
        public static void RunGame() { Kavra.Core.Log.Print("RunGame ran"); }
    }
}
