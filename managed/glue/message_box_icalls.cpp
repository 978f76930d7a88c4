/*
 * Forwards the managed message box's internal calls to a table of function pointers installed from
 * outside. Each wrapper goes through Calls(), which throws while no table is set, and dialogs are
 * named by an id after they are shown.
 */
#include "managed/glue/message_box_icalls.h"

#include "engine/exception.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

using Runtime::ObjectRef;
using Text = MessageBoxCalls::Text;

MessageBoxCalls g_calls;

const MessageBoxCalls& Calls() {
  // show stands for the whole table, so install all hooks together: a null in another field would
  // pass this test and then be called.
  if (g_calls.show == nullptr) throw Engine::Exception::InvalidOperation("The message box is not available in this host.");
  return g_calls;
}

ObjectRef ShowNative(ObjectRef face, Text title, Text content, Text ok, Text no) {
  return Calls().show(face, std::move(title), std::move(content), std::move(ok), std::move(no));
}
void CloseAllNative() { Calls().closeAll(); }
void DisposeNative() { Calls().dispose(); }
bool GetIsOk(int64_t id) { return Calls().getIsOk(id); }
void SetIsOk(int64_t id, bool value) { Calls().setIsOk(id, value); }
bool IsVisible(int64_t id) { return Calls().isVisible(id); }
uint64_t GetSceneObjectId(int64_t id) { return Calls().sceneObjectId(id); }

}  // namespace

// Copies the table over the previous one; passing a default-constructed table makes the calls
// throw again.
void SetMessageBoxCalls(MessageBoxCalls calls) { g_calls = calls; }

void RegisterMessageBoxIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.MessageBox", {
                                            Icall<&ShowNative>("ShowNative"),
                                            Icall<&CloseAllNative>("CloseAllNative"),
                                            Icall<&DisposeNative>("DisposeNative"),
                                            Icall<&GetIsOk>("GetIsOk"),
                                            Icall<&SetIsOk>("SetIsOk"),
                                            Icall<&IsVisible>("IsVisible"),
                                            Icall<&GetSceneObjectId>("GetSceneObjectId"),
                                        });
}

}  // namespace Kavra::Facade
