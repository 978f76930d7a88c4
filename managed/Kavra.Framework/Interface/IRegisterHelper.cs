namespace Kavra.Interface
{
    // One registration step: teaches a new domain one kind of native knowledge before game code runs. Every
    // class implementing it, in the facades or in the game's own assembly, runs on every new domain in
    // declaration order; it needs a public parameterless constructor and keeps no state.
    public interface IRegisterHelper
    {
        void Register(DomainRegistry domain);
    }
}
