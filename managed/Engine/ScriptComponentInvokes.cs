namespace Engine
{
    // Calls of this component's own parameterless methods by name after a delay in game time, once or
    // repeating (an interval of 0 or less repeats once per frame). They end with the scene object.
    public partial class ScriptComponent
    {
        public void Invoke(string method, float delay) { Internal.Redirected.Invoke(this, method, delay, 0f, false); }
        public void InvokeRepeating(string method, float delay, float interval)
        {
            Internal.Redirected.Invoke(this, method, delay, interval, true);
        }
        public void CancelInvoke() { Internal.Redirected.CancelInvoke(this, null); }
        public void CancelInvoke(string method) { Internal.Redirected.CancelInvoke(this, method ?? ""); }
        public bool IsInvoking() { return Internal.Redirected.IsInvoking(this, null); }
        public bool IsInvoking(string method) { return Internal.Redirected.IsInvoking(this, method ?? ""); }
    }
}
