using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The two-button dialog. The dialog, its pools and its buttons are native; this is its face, one object per
    // native dialog in this domain, so a Show that reuses a closed dialog gives the same object back.
    //
    // As an enumerator it runs while the dialog is visible: a routine that yields it resumes once the dialog is
    // closed, at once when it is closed already. Main thread only.
    public sealed class MessageBox : IEnumerator
    {
        public enum EventId
        {
            Ok = 0,
            No = 1,
        }

        // Names the native dialog behind this face.
        readonly long id;
        Action<EventId> complete;

        MessageBox(long id)
        {
            this.id = id;
        }

        // A shown dialog: the first reusable closed one, else a new one named title. Its callback is cleared,
        // so set onComplete after Show.
        public static MessageBox Show(string title, string content, string ok, string no)
        {
            var box = ShowNative(typeof(MessageBox), title, content, ok, no);
            box.complete = null;
            return box;
        }

        // Hides every shown dialog into the reuse pool; their callbacks are not called.
        public static void CloseAll() { CloseAllNative(); }

        // Destroys every dialog, shown or closed.
        public static void Dispose() { DisposeNative(); }

        // The callback for the next answer; it runs at most once.
        public Action<EventId> onComplete
        {
            get { return complete; }
            set { complete = value; }
        }

        // The last answer was Ok.
        public bool isOk
        {
            get { return GetIsOk(id); }
            set { SetIsOk(id, value); }
        }

        // The dialog's scene object; null once the dialog is destroyed.
        public Engine.SceneObject sceneObject { get { return Engine.SceneObject.Wrap(GetSceneObjectId(id)); } }

        public bool MoveNext() { return IsVisible(id); }
        public object Current { get { return null; } }
        public void Reset() { }

        // Called by the native dialog when it is answered: the callback is taken out before it runs, so it may
        // Show again and set a new one.
        void Answered(int answer)
        {
            var callback = complete;
            complete = null;
            if (callback != null) callback((EventId)answer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern MessageBox ShowNative(Type face, string title, string content, string ok, string no);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CloseAllNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DisposeNative();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetIsOk(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetIsOk(long id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsVisible(long id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetSceneObjectId(long id);
    }
}
