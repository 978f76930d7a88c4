using System;
using System.Collections;
using Kavra.Core;

namespace HotUpdateScripts.Dialogs
{
    // Game code that asks through the message box; what happened is kept in Events, "|"-separated.
    public static class MessageBoxUse
    {
        public static string Events = "";
        public static MessageBox Last;

        public static void Clear()
        {
            Events = "";
            Last = null;
        }

        // A dialog whose answer is recorded under its title.
        public static MessageBox Ask(string title, string content)
        {
            var box = MessageBox.Show(title, content, "确定", "取消");
            box.onComplete = id => Events += "|" + title + ":" + id + ":" + (int)id + ":" + box.isOk;
            Last = box;
            return box;
        }

        // Shown and left to its dialog alone: nothing in game code holds the face.
        public static void AskAndForget(string title)
        {
            MessageBox.Show(title, "", "确定", "取消").onComplete = id => Events += "|forgotten:" + id;
        }

        public static MessageBox ShowOnly(string title)
        {
            Last = MessageBox.Show(title, "", "确定", "取消");
            return Last;
        }

        public static void AskThrowing(string title)
        {
            MessageBox.Show(title, "", "确定", "取消").onComplete = id => { throw new InvalidOperationException("answer refused"); };
        }

        // The callback asks again; the dialog it gets back is the one just answered.
        public static void AskTwice(string title)
        {
            var first = MessageBox.Show(title, "first", "确定", "取消");
            first.onComplete = id =>
            {
                Events += "|first:" + id;
                var second = MessageBox.Show(title, "second", "确定", "取消");
                Events += "|same:" + ReferenceEquals(first, second);
                second.onComplete = again => Events += "|second:" + again;
            };
        }

        public static bool Same(object a, object b) { return ReferenceEquals(a, b); }
        public static bool IsOk(MessageBox box) { return box.isOk; }
        public static void SetIsOk(MessageBox box, bool value) { box.isOk = value; }
        public static bool HasCallback(MessageBox box) { return box.onComplete != null; }
        public static bool Step(MessageBox box) { return box.MoveNext(); }
        public static bool CurrentIsNull(MessageBox box) { return box.Current == null; }
        public static void CloseAll() { MessageBox.CloseAll(); }
        public static void Dispose() { MessageBox.Dispose(); }

        // A routine that waits on the dialog, run by the framework's routine manager.
        public static void StartWaiting(MessageBox box)
        {
            CoroutineMgr.Instance.StartCoroutine(WaitFor(box));
        }

        static IEnumerator WaitFor(MessageBox box)
        {
            Events += "|waiting";
            yield return box;
            Events += "|resumed:" + box.isOk;
        }
    }
}
