namespace Kavra.Core
{
    // What every adaptor face exposes: the managed object its native component hosts.
    public interface IHotAdaptor
    {
        // Null when the component hosts none (yet, or any more).
        object Instance { get; }
    }
}
