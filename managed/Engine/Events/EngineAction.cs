namespace Engine.Events
{
    // The engine's event callbacks (interface events, persistent listeners), by argument count.
    public delegate void EngineAction();
    public delegate void EngineAction<T0>(T0 arg0);
    public delegate void EngineAction<T0, T1>(T0 arg0, T1 arg1);
}
