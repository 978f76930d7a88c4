using Engine;
using Engine.UI;

// The guide-mask extension point: a maskable interface graphic whose raycast-location test asks an
// overridable hook. The native hook refuses every point. eventCamera is null on screen-overlay canvases,
// the only kind there is.
public class MyGuideOutMask : MaskableGraphic
{
    public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return KIsRaycastLocationValid(sp, eventCamera); }
    public virtual bool KIsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return false; }
}
