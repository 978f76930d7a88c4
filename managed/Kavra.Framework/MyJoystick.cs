using Engine.UI;

// The joystick extension point: the three drag events of MyDarg, hooks declared begin-drag first.
public class MyJoystick : Engine.ScriptComponent
{
    public virtual void OnBeginDrag(PointerEventData eventData) { KOnBeginDrag(eventData); }
    public virtual void OnDrag(PointerEventData eventData) { KOnDrag(eventData); }
    public virtual void OnEndDrag(PointerEventData eventData) { KOnEndDrag(eventData); }
    public virtual void KOnBeginDrag(PointerEventData eventData) { }
    public virtual void KOnDrag(PointerEventData eventData) { }
    public virtual void KOnEndDrag(PointerEventData eventData) { }
}
