// An example component base whose adaptor forwards nothing; the native side writes a line when it wakes.
public class TestAdapter : Engine.ScriptComponent
{
}
