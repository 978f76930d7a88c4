// An example plain class for JSON round trips.
public class JSONTest
{
    public int a;
    public float b;
    public double c;
    public bool d;
    public string e;
}
