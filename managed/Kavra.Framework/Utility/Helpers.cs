using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using Engine;
using Kavra.Core;

namespace Framework.Utility.Helper
{
    // Camera sizing at 100 pixels per world unit, and a dictionary merge.
    public static class CameraHelper
    {
        // Orthographic, sized so that the design fits the screen: by its height when the screen is wider than
        // the design, else by its width.
        public static void AutoCalculateVerticalCameraOrthographicSize(Camera camera, float designWidth, float designHeight)
        {
            camera.orthographic = true;
            camera.orthographicSize = designWidth / designHeight < Aspect()
                ? __calculateCameraOrthographicSizeWithDesignHeight(designHeight)
                : __calculateCameraOrthographicSizeWithDesignWidthAndDesignScale(designWidth);
        }

        public static void CalculateCameraOrthographicSizeWithDesignHeight(Camera camera, float designHeight)
        {
            camera.orthographic = true;
            camera.orthographicSize = __calculateCameraOrthographicSizeWithDesignHeight(designHeight);
        }

        // designScale is not used.
        public static void CalculateCameraOrthographicSizeWithDesignWidthAndDesignScale(Camera camera, float designWidth,
                                                                                          float designScale)
        {
            camera.orthographic = true;
            camera.orthographicSize = __calculateCameraOrthographicSizeWithDesignWidthAndDesignScale(designWidth);
        }

        // Position (0, 0, -10), no rotation.
        public static Camera ResetCameraTransform(Camera camera)
        {
            camera.transform.position = new Vector3(0f, 0f, -10f);
            camera.transform.rotation = Quaternion.Identity;
            return camera;
        }

        // Adds the entries of second whose keys first lacks, in second's order; nothing when either is null.
        public static void Merge<K, V>(Dictionary<K, V> first, Dictionary<K, V> second)
        {
            if (first == null || second == null) return;
            foreach (KeyValuePair<K, V> entry in second)
                if (!first.ContainsKey(entry.Key)) first.Add(entry.Key, entry.Value);
        }

        static float Aspect() { return (float)Screen.width / (float)Screen.height; }

        static float __calculateCameraOrthographicSizeWithDesignHeight(float designHeight) { return designHeight * 0.5f / 100f; }

        static float __calculateCameraOrthographicSizeWithDesignWidthAndDesignScale(float designWidth)
        {
            return designWidth / Aspect() * 0.5f / 100f;
        }
    }

    // Folder chores of the tool chain.
    public static class DirectoryHelper
    {
        // True when the folder exists or could be made; a failure is logged and gives false.
        public static bool ForceCreateDirectory(string path)
        {
            try
            {
                Directory.CreateDirectory(path);
                return true;
            }
            catch (Exception e)
            {
                Log.PrintError("创建文件夹异常，路径 - " + path + "。");
                Log.PrintError(e.Message);
                return false;
            }
        }

        // Deletes every file below path (only those whose path holds an onlyClear entry after its first
        // character, when a list is given), then every direct sub-folder, which must be empty by then.
        public static void ClearDirectory(string path, List<string> onlyClear = null)
        {
            if (!Directory.Exists(path)) Directory.CreateDirectory(path);
            foreach (string file in Directory.GetFiles(path, "*", SearchOption.AllDirectories))
            {
                if (onlyClear == null)
                {
                    File.Delete(file);
                    continue;
                }
                foreach (string entry in onlyClear)
                {
                    if (file.IndexOf(entry, StringComparison.Ordinal) <= 0) continue;
                    Log.Warning("删除文件 " + file);
                    File.Delete(file);
                }
            }
            foreach (string folder in Directory.GetDirectories(path)) Directory.Delete(folder, false);
        }

        // The lines of text from index count on; see the tables' reader.
        public static List<string> ToListWithDeleteFirstLines(string text, int count)
        {
            return Quillon.Framework.Utility.Readers.CsvReader.ToListWithDeleteFirstLines(text, count);
        }
    }

    // File chores of the tool chain. Text is UTF-8.
    public static class FileHelper
    {
        // Every line of the text file; a failure is logged and gives null.
        public static List<string> ReadFile(string path)
        {
            try
            {
                return new List<string>(File.ReadAllLines(path, Encoding.UTF8));
            }
            catch (Exception e)
            {
                Log.PrintError("读取文件失败： " + e.Message);
                return null;
            }
        }

        // The whole file as UTF-8 text; a failure is logged and gives "".
        public static string ReadFile(FileInfo info)
        {
            try
            {
                using (FileStream stream = info.OpenRead())
                {
                    var bytes = new byte[stream.Length];
                    int read = 0;
                    while (read < bytes.Length)
                    {
                        int n = stream.Read(bytes, read, bytes.Length - read);
                        if (n == 0) break;
                        read += n;
                    }
                    return Encoding.UTF8.GetString(bytes, 0, read);
                }
            }
            catch (Exception e)
            {
                Log.PrintError(e.Message);
                return "";
            }
        }

        // The file's bytes as they are.
        public static byte[] ReadFileToBytes(string path) { return File.ReadAllBytes(path); }

        // Writes content (UTF-8, no byte-order mark) to path/fileName, making the folder first.
        public static void CreateFile(string path, string content, string fileName)
        {
            DirectoryHelper.ForceCreateDirectory(path);
            path = path.TrimEnd('/').TrimEnd('\\');
            File.WriteAllText(path + "/" + fileName, content, new UTF8Encoding(false));
        }

        public static void DeleteFile(string path)
        {
            if (File.Exists(path))
                File.Delete(path);
            else
                Log.PrintError("删除废弃脚本时没有找到对应的生成.cs文件,路径：" + path);
        }
    }
}

// A comparer game classes derive from: Compare calls the overridable ILCompare (0 by default).
public class MyIComparer<T> : IComparer<T>
{
    public int Compare(T x, T y) { return ILCompare(x, y); }

    public virtual int ILCompare(T x, T y) { return 0; }
}
