#pragma once
// Kavra.Core.MessageBox's internal calls: the managed face of the native dialog (content/message_box.h).
//
// Each native dialog has one managed face per domain, found again whenever Show reuses the dialog. The face
// keeps its onComplete on the managed side; every Show from managed code gives the native dialog a callback
// that calls the face back when a button answers it. That callback holds the face strongly, so a face whose
// only holder is a shown dialog (`MessageBox.Show(…).onComplete = …`) is not collected; the table of faces
// holds them weakly. Once a face's domain has unloaded, its handles read empty and the callback calls
// nothing. A managed failure inside onComplete is logged and never leaves the button's click.
//
// @warning Main thread only.

#include <cstddef>

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Core {

// The "Kavra.Core.MessageBox" table.
void RegisterMessageBoxIcalls(Runtime::IcallRegistry& registry);

// How many managed faces the table still knows (after dropping those collected or of unloaded domains).
std::size_t LiveMessageBoxFaces();

}  // namespace Kavra::Core
