// An example generic plain class.
public class GTest<T>
{
    public int a;
    public T b;

    public override string ToString() { return string.Format("a={0},b={1}", a, b); }
}
