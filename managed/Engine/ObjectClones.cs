using System;

namespace Engine
{
    // Copies of a scene object's hierarchy (asked of the object, of one of its components or of a game
    // component, whose copy is then returned). The game's components come out as independent copies, each
    // woken once.
    public partial class Object
    {
        public static Object Clone(Object original)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.CloneSource, null, false, default(Vector3), default(Quaternion), null);
        }
        public static Object Clone(Object original, Transform parent)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.CloneParent, parent, false, default(Vector3), default(Quaternion), null);
        }
        public static Object Clone(Object original, Transform parent, bool keepWorldValues)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.CloneParentFlag, parent, keepWorldValues, default(Vector3), default(Quaternion), null);
        }
        public static Object Clone(Object original, Vector3 position, Quaternion rotation)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.ClonePlaced, null, false, position, rotation, null);
        }
        public static Object Clone(Object original, Vector3 position, Quaternion rotation, Transform parent)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.ClonePlacedParent, parent, false, position, rotation, null);
        }
        // Not a shape the host clones: always a NotSupportedException.
        public static Object Clone(Object original, Vector3 position, Transform parent)
        {
            return (Object)Internal.Redirected.Clone(original, Internal.Redirected.CloneUnsupported, parent, false, position, default(Quaternion), null);
        }

        public static T Clone<T>(T original) where T : Object
        {
            return (T)Internal.Redirected.Clone(original, Internal.Redirected.CloneSource, null, false, default(Vector3), default(Quaternion), typeof(T));
        }
        public static T Clone<T>(T original, Transform parent) where T : Object
        {
            return (T)Internal.Redirected.Clone(original, Internal.Redirected.CloneParent, parent, false, default(Vector3), default(Quaternion), typeof(T));
        }
        public static T Clone<T>(T original, Transform parent, bool keepWorldValues) where T : Object
        {
            return (T)Internal.Redirected.Clone(original, Internal.Redirected.CloneParentFlag, parent, keepWorldValues, default(Vector3), default(Quaternion), typeof(T));
        }
        public static T Clone<T>(T original, Vector3 position, Quaternion rotation) where T : Object
        {
            return (T)Internal.Redirected.Clone(original, Internal.Redirected.ClonePlaced, null, false, position, rotation, typeof(T));
        }
        public static T Clone<T>(T original, Vector3 position, Quaternion rotation, Transform parent) where T : Object
        {
            return (T)Internal.Redirected.Clone(original, Internal.Redirected.ClonePlacedParent, parent, false, position, rotation, typeof(T));
        }
    }
}
