using Engine.UI;

// The selection extension point: select and deselect events reach overridable hooks.
public class MyISelect : Engine.ScriptComponent
{
    public virtual void OnSelect(BaseEventData eventData) { KOnSelect(eventData); }
    public virtual void OnDeselect(BaseEventData eventData) { KOnDeselect(eventData); }
    public virtual void KOnSelect(BaseEventData eventData) { }
    public virtual void KOnDeselect(BaseEventData eventData) { }
}
