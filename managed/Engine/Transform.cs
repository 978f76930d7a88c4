using System;
using System.Runtime.CompilerServices;

namespace Engine
{
    // Position, rotation and scale of a scene object, and its place in the hierarchy. World values are
    // worked out on the native side from the parent chain.
    public class Transform : Component
    {
        static readonly Func<Transform> make = () => new Transform();

        internal Transform() { }
        internal static Transform Wrap(ulong id) { return Wrap(id, make); }

        public Vector3 position { get { return GetPosition(objectId); } set { SetPosition(objectId, value); } }
        public Vector3 localPosition { get { return GetLocalPosition(objectId); } set { SetLocalPosition(objectId, value); } }
        public Quaternion rotation { get { return GetRotation(objectId); } set { SetRotation(objectId, value); } }
        public Quaternion localRotation { get { return GetLocalRotation(objectId); } set { SetLocalRotation(objectId, value); } }
        public Vector3 localScale { get { return GetLocalScale(objectId); } set { SetLocalScale(objectId, value); } }

        public Transform parent
        {
            get { return Wrap(GetParentId(objectId)); }
            set { SetParent(value, true); }
        }
        public void SetParent(Transform parent) { SetParent(parent, true); }
        // Null moves to the root of the object's scene. With worldPositionStays the world values are kept.
        public void SetParent(Transform parent, bool worldPositionStays)
        {
            ulong parentId = 0;
            if ((object)parent != null)
            {
                if (parent == null) throw new NullReferenceException("The new parent transform was destroyed.");
                parentId = parent.objectId;
            }
            SetParentOf(objectId, parentId, worldPositionStays);
        }

        public int childCount { get { return GetChildCount(objectId); } }
        public Transform GetChild(int index) { return Wrap(GetChildId(objectId, index)); }
        // A descendant by path of child names ("Panel/Button"), inactive ones included; null when missing.
        public Transform Find(string path)
        {
            if (path == null) throw new ArgumentNullException("path");
            return Wrap(FindId(objectId, path));
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 GetPosition(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPosition(ulong id, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 GetLocalPosition(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLocalPosition(ulong id, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion GetRotation(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRotation(ulong id, Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion GetLocalRotation(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLocalRotation(ulong id, Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 GetLocalScale(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLocalScale(ulong id, Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetParentId(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetParentOf(ulong id, ulong parentId, bool keepWorldValues);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetChildCount(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong GetChildId(ulong id, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ulong FindId(ulong id, string path);
    }
}
