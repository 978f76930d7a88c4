using System.Runtime.CompilerServices;

namespace Engine
{
    // A camera: its projection settings. Every canvas here is a screen overlay, whose event camera is null,
    // so interface hooks get null.
    public class Camera : Component
    {
        public bool orthographic
        {
            get { return GetOrthographic(objectId); }
            set { SetOrthographic(objectId, value); }
        }

        // Half the view's height in world units.
        public float orthographicSize
        {
            get { return GetOrthographicSize(objectId); }
            set { SetOrthographicSize(objectId, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetOrthographic(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOrthographic(ulong id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetOrthographicSize(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOrthographicSize(ulong id, float value);
    }

    // The screen's size in pixels.
    public static class Screen
    {
        public static int width { get { return GetWidth(); } }
        public static int height { get { return GetHeight(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetWidth();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetHeight();
    }
}
