// The drag extension point: an interface component whose drag events reach overridable hooks. Game classes
// derive from it and override the hooks they need; the native hooks do nothing.
//
// The hooks receive an Engine.UI.PointerEventData; they keep the parameter type object, which game code
// derived from this base already overrides.
public class MyDarg : Engine.ScriptComponent
{
    public virtual void OnDrag(object eventData) { KOnDrag(eventData); }
    public virtual void OnBeginDrag(object eventData) { KOnBeginDrag(eventData); }
    public virtual void OnEndDrag(object eventData) { KOnEndDrag(eventData); }
    public virtual void KOnDrag(object eventData) { }
    public virtual void KOnBeginDrag(object eventData) { }
    public virtual void KOnEndDrag(object eventData) { }
}
