using System;
using System.Collections.Generic;
using Engine;
using Framework.Core;
using Framework.Customer;
using Framework.Utility.CsvHelper;
using Kavra.Core;

namespace HotUpdateScripts.Tables
{
    // The demo's own table classes over the three battle tables its content package ships, written as the
    // table generator writes them: one row class per table, cells converted by CustomerGenCsv.
    [Name("DemoMapRow")]
    public class DemoMapRow
    {
        public int ID;
        public int[] MapElements;
        public Vector2[] MapElementsTilePoint;
        public string MapName;
        public int TileWidth;
    }

    [Name("DemoElementRow")]
    public class DemoElementRow
    {
        public int ID;
        public string EditorName;
        public string Size;
        public int[] Skills;
        public int BaseHp;
    }

    [Name("DemoRoleRow")]
    public class DemoRoleRow
    {
        public int ID;
        public string ResName;
        public bool IsUI;
        public string Skin;
    }

    // Rows by the raw text of their first cell, in file order.
    public abstract class DemoTable<TRow> : BasicCsv
    {
        public readonly Dictionary<string, TRow> _dict = new Dictionary<string, TRow>();
        public readonly List<TRow> rows = new List<TRow>();

        protected abstract TRow Read(string[] cells);

        public override void AnalysisCsv(List<string> list, Action action)
        {
            foreach (string line in list)
            {
                string[] cells = line.Split(',');
                TRow row = Read(cells);
                _dict.Add(cells[0], row);
                rows.Add(row);
            }
            if (action != null) action();
        }

        public TRow GetRowByKey(int id)
        {
            TRow row;
            return _dict.TryGetValue(id.ToString(), out row) ? row : default(TRow);
        }
    }

    public class DemoMapTable : DemoTable<DemoMapRow>
    {
        public DemoMapTable() { Path = "Assets/HotUpdateResources/DynamicCsv/BattleMap.csv"; }
        protected override DemoMapRow Read(string[] c)
        {
            return new DemoMapRow
            {
                ID = CustomerGenCsv.ToInt(c[0]),
                MapElements = CustomerGenCsv.ToIntArray(c[2]),
                MapElementsTilePoint = CustomerGenCsv.ToVector2Array(c[4]),
                MapName = c[8],
                TileWidth = CustomerGenCsv.ToInt(c[9]),
            };
        }
    }

    public class DemoElementTable : DemoTable<DemoElementRow>
    {
        public DemoElementTable() { Path = "Assets/HotUpdateResources/DynamicCsv/MapElement.csv"; }
        protected override DemoElementRow Read(string[] c)
        {
            return new DemoElementRow
            {
                ID = CustomerGenCsv.ToInt(c[0]),
                EditorName = c[1],
                Size = c[6],
                Skills = CustomerGenCsv.ToIntArray(c[7]),
                BaseHp = CustomerGenCsv.ToInt(c[10]),
            };
        }
    }

    public class DemoRoleTable : DemoTable<DemoRoleRow>
    {
        public DemoRoleTable() { Path = "Assets/HotUpdateResources/DynamicCsv/RoleSkeleton.csv"; }
        protected override DemoRoleRow Read(string[] c)
        {
            return new DemoRoleRow { ID = CustomerGenCsv.ToInt(c[0]), ResName = c[1], IsUI = bool.Parse(c[2]), Skin = c[4] };
        }
    }

    public static class DemoTables
    {
        // Loads the three tables from the content package and logs one row of each.
        public static void LogRows()
        {
            var maps = CsvFunctions.GetCsv<DemoMapTable>("DemoMapTable");
            maps.InitCsv(() =>
            {
                DemoMapRow map = maps.GetRowByKey(1);
                Log.Print("Table BattleMap: map " + map.ID + " " + map.MapName + ", " + map.TileWidth + " px tiles, " +
                          map.MapElements.Length + " elements, the first at tile " + map.MapElementsTilePoint[0].x + "_" + map.MapElementsTilePoint[0].y);
            });
            var elements = CsvFunctions.GetCsv<DemoElementTable>("DemoElementTable");
            elements.InitCsv(() =>
            {
                DemoElementRow element = elements.GetRowByKey(101);
                Log.Print("Table MapElement: element " + element.ID + " " + element.EditorName + ", size " + element.Size + ", " +
                          element.Skills.Length + " skills, " + element.BaseHp + " hp");
            });
            var roles = CsvFunctions.GetCsv<DemoRoleTable>("DemoRoleTable");
            roles.InitCsv(() =>
            {
                DemoRoleRow role = roles.GetRowByKey(12);
                Log.Print("Table RoleSkeleton: role " + role.ID + " " + role.ResName + ", skin " + role.Skin + ", interface " + role.IsUI);
            });
        }
    }
}
