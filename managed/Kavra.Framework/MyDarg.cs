using Engine.UI;

// The drag extension point: an interface component whose drag events reach overridable hooks. Game classes
// derive from it and override the hooks they need; the native hooks do nothing.
public class MyDarg : Engine.ScriptComponent
{
    public virtual void OnDrag(PointerEventData eventData) { KOnDrag(eventData); }
    public virtual void OnBeginDrag(PointerEventData eventData) { KOnBeginDrag(eventData); }
    public virtual void OnEndDrag(PointerEventData eventData) { KOnEndDrag(eventData); }
    public virtual void KOnDrag(PointerEventData eventData) { }
    public virtual void KOnBeginDrag(PointerEventData eventData) { }
    public virtual void KOnEndDrag(PointerEventData eventData) { }
}
