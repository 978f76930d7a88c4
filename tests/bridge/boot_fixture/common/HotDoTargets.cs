using Kavra.Core;

namespace HotUpdateScripts
{
    // A game singleton the debug hooks reach by class name.
    public class DebugTarget
    {
        public static DebugTarget Instance { get; } = new DebugTarget();

        public int score = 42;
        public static string label = "shared";
        public string Calls = "";
        public int Level { get; set; }

        public void Alpha() { Calls += "|Alpha"; }
        public void Beta(string a, string b) { Calls += "|Beta:" + a + ":" + b; }
        public static void Gamma() { }
        public void Delta() { }
        public void Epsilon() { }
        public void reset_x() { }
        public void Zeta() { }
        public void Eta() { }
        void Hidden() { }
        public void Fail() { throw new System.InvalidOperationException("hook target failed"); }
    }

    public class NoInstance
    {
    }
}

namespace HotUpdateScripts.Scripts.NewFight.Record
{
    public class RecordBattle
    {
        public static RecordBattle Instance { get; } = new RecordBattle();

        public void HotDoSaveRecord() { Log.Print("HotDoSaveRecord ran"); }
    }
}
