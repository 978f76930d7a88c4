using System.Runtime.CompilerServices;

namespace Framework.Customer
{
    // Settings of the table tool chain: folders under the project's data folder, and the design screen.
    public class CustomerConfig
    {
        static readonly string[] paths = ConfigPaths();

        public static readonly string GameDataPath = paths[0];
        public static readonly string ExcelPath = paths[1];
        public static readonly string DynamicCsvPath = paths[2];
        public static readonly string ConstCsvPath = paths[3];
        public static readonly string ResourcesCsvPath = paths[4];
        public const bool GenerateCsvInResources = true;
        public static readonly string ConfigPath = paths[5];
        public static readonly string CsvConfigFullName = paths[6];
        public static readonly string HotSpriptPath = paths[7];
        public static readonly string GenerateCsPath = paths[8];
        public const int DesignWidth = 1920;
        public const int DesignHeight = 1080;
        public const float CanvasMatch = 0;

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] ConfigPaths();
    }

    // Which kinds of resources load from content bundles.
    public class ResConfig
    {
        public const bool LoadInBundle_Template = true;
        public const bool LoadInBundle_Skeleton = true;
        public const bool LoadInBundle_Sprite = true;
        public const bool LoadInBundle_Config = true;
        public const bool LoadInBundle_Lua = false;
        public const bool LoadInBundle_Sound = false;
    }
}

namespace Framework.Core
{
    // Names a table's row class.
    [System.AttributeUsage(System.AttributeTargets.Class)]
    public class NameAttribute : System.Attribute
    {
        public NameAttribute(string name) { Name = name; }
        public string Name { get; private set; }
        public void Read() { Kavra.Core.Log.Highlight(Name); }
    }
}
