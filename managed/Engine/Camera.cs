namespace Engine
{
    // A camera as interface hooks receive it. Every canvas here is a screen overlay, whose event camera is
    // null, so hooks get null.
    public class Camera : Component
    {
    }
}
