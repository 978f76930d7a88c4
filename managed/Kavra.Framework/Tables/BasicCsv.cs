using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Framework.Utility.CsvHelper
{
    // The base of a data table of game code: derive, set Path in the constructor and read the rows in
    // AnalysisCsv. InitCsv fetches the text at Path from the content packages, checks it (with the
    // progress warnings) and hands over the lines after the three headers; an empty last line (a final line
    // feed) is no row. A failure in AnalysisCsv reaches the caller of InitCsv.
    public abstract class BasicCsv
    {
        string path;

        public abstract void AnalysisCsv(List<string> list, Action action);
        public virtual string Path { get { return path; } set { path = value; } }

        public void InitCsv(Action action)
        {
            string at = Path;
            string[] rows = PrepareRows(at);
            if (rows == null) return;
            AnalysisCsv(new List<string>(rows), action);
            FinishRows(at);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] PrepareRows(string path);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void FinishRows(string path);
    }

    // The process's registry of tables by name, shared with the native tables.
    public static class CsvFunctions
    {
        // Stores table under key, replacing any earlier one.
        public static void RegisterCsv(string key, BasicCsv table) { RegisterNative(key, table); }

        // The table under name as a T. With nothing stored a new T is stored and returned (not loaded); a
        // table of another type, native tables included, gives null.
        public static T GetCsv<T>(string name) where T : BasicCsv, new()
        {
            switch (StoredKind(name))
            {
                case 0:
                    var made = new T();
                    RegisterCsv(name, made);
                    return made;
                case 1:
                    return StoredTable(name) as T;
                default:
                    return null;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RegisterNative(string key, BasicCsv table);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int StoredKind(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern BasicCsv StoredTable(string name);
    }

    public static class CsvAssistant
    {
        // The table as T (a hand-extended "…Plus" subclass of a generated table); null for null, and the
        // runtime's InvalidCastException for a table that is no T.
        public static T AsPlus<T>(BasicCsv table) where T : BasicCsv
        {
            if (table == null) return null;
            return (T)table;
        }
    }
}

namespace Quillon.Framework.Utility.Readers
{
    public class CsvReader
    {
        // Hands the text stored under key (a table's full asset path) to callback, inside this call; with no
        // such text the callback never runs.
        public static void ReadCsv(string key, Action<string> callback)
        {
            string text = ReadCsvNative(key);
            if (text != null && callback != null) callback(text);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string ReadCsvWithPath(string fileFullName, string directoryPath);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string ReadCsvWithPath(string fileFullPath);

        // The lines (split at "\n") from index deleteLineCount on; null, with an error logged, when there are
        // fewer lines.
        public static List<string> ToListWithDeleteFirstLines(string text, int deleteLineCount)
        {
            string[] lines = ToListWithDeleteFirstLinesNative(text, deleteLineCount);
            return lines == null ? null : new List<string>(lines);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ReadCsvNative(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] ToListWithDeleteFirstLinesNative(string text, int deleteLineCount);
    }
}
