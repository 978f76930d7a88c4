using System;
using System.Runtime.CompilerServices;
using Engine;

namespace Framework.Customer
{
    // The cell converters of the data tables, and the generator's two operations from a column's type tag
    // to its property type and its conversion code. Numbers read culture-free; failures are the runtime's
    // exceptions (FormatException, OverflowException, IndexOutOfRangeException). ToInt never throws: a cell
    // that does not parse logs an error and gives 0.
    public static class CustomerGenCsv
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ToInt(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float ToFloat(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int[] ToIntArray(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float[] ToFloatArray(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool[] ToBoolArray(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] ToStringArray(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector2 ToVector2(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector2[] ToVector2Array(string text);

        public static int[,] ToInt2Array(string text) { return Grid(ToInt2ArrayFlat(text)); }
        public static int[,] ToAutoInt2Array(string text) { return Grid(ToAutoInt2ArrayFlat(text)); }
        public static object ToNull() { return null; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetPropertyType(string type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetTransformFunc(string type, string value);

        // The native side hands a grid over as [rows, columns, cells row by row…].
        static int[,] Grid(int[] flat)
        {
            int rows = flat[0], columns = flat[1];
            var grid = new int[rows, columns];
            if (rows * columns > 0) Buffer.BlockCopy(flat, 2 * sizeof(int), grid, 0, rows * columns * sizeof(int));
            return grid;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int[] ToInt2ArrayFlat(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int[] ToAutoInt2ArrayFlat(string text);
    }
}
