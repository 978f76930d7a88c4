using System.Runtime.CompilerServices;

// The framework facade wraps engine components of its own types the way the engine facade does.
[assembly: InternalsVisibleTo("Kavra.Framework")]
