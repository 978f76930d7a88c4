// An example generic component base: a native generic class with a type argument from the game's code.
public class GenericExample<T> : Engine.ScriptComponent
{
    public void LogTest() { Kavra.Core.Log.Print("GenericExample::LogTest, and the type of T is " + typeof(T).FullName); }
}
