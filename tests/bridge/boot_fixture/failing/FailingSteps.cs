using System;
using Kavra.Interface;

namespace HotUpdateScripts
{
    // A step that fails: the steps after it must not run.
    public sealed class ThrowingRegistration : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterLibrary("HotUpdateScripts.BeforeFailure");
            throw new InvalidOperationException("registration step failed on purpose");
        }
    }

    public sealed class LaterRegistration : IRegisterHelper
    {
        public void Register(DomainRegistry domain)
        {
            domain.RegisterLibrary("HotUpdateScripts.AfterFailure");
        }
    }
}
