using System.Runtime.CompilerServices;

namespace APIs
{
    // The battle record in the writable data folder. The files are native; this is their face.
    public static class BattleOutPut
    {
        // Replaces "BattleRecord.txt" with str (UTF-8, nothing added). File errors reach the caller.
        public static void SaveRecord(string str) { SaveRecordText(str ?? ""); }

        // Always the empty text: records are written, never read back.
        public static string LoadRecord() { return LoadRecordText(); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SaveRecordText(string str);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string LoadRecordText();
    }
}
