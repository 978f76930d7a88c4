namespace Engine.Tweening
{
    // The callback shapes of the tweening stand-in: a plain callback, and the getter and setter a tween reads
    // and writes its animated value through.
    public delegate void TweenCallback();
    public delegate T TweenGetter<out T>();
    public delegate void TweenSetter<in T>(T newValue);
}
