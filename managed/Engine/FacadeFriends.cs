using System.Runtime.CompilerServices;

// The framework facade makes engine wrappers of its own (faces of native components, scene objects of native
// dialogs) from the engine ids its internal calls return.
[assembly: InternalsVisibleTo("Kavra.Framework")]
