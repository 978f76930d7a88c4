using System;
using Kavra.Interface;

namespace HotUpdateScripts
{
    // The game's own registration step: it runs after the framework's, without any wiring.
    public sealed class OwnRegistration : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterLibrary("HotUpdateScripts.Own");
            // A second adaptor for a base that has one: the first registered stays.
            domain.RegisterAdaptor(typeof(Engine.ScriptComponent), "SecondComponentAdapter");
        }
    }
}
