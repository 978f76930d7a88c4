using Engine.UI;

// The pointer extension point: click, down, up and exit events reach overridable hooks. The native side
// logs each event before its hook runs.
public class MyIPointer : Engine.ScriptComponent
{
    public virtual void OnPointerClick(PointerEventData eventData) { KOnPointerClick(eventData); }
    public virtual void OnPointerDown(PointerEventData eventData) { KOnPointerDown(eventData); }
    public virtual void OnPointerUp(PointerEventData eventData) { KOnPointerUp(eventData); }
    public virtual void OnPointerExit(PointerEventData eventData) { KOnPointerExit(eventData); }
    public virtual void KOnPointerDown(PointerEventData eventData) { }
    public virtual void KOnPointerUp(PointerEventData eventData) { }
    public virtual void KOnPointerExit(PointerEventData eventData) { }
    public virtual void KOnPointerClick(PointerEventData eventData) { }
}
