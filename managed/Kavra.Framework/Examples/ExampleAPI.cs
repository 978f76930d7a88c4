// An example component base with one hook game classes may override.
public class ExampleAPI : Engine.ScriptComponent
{
    public virtual void ExampleMethod() { Kavra.Core.Log.Print("ExampleAPI::ExampleMethod"); }
}
