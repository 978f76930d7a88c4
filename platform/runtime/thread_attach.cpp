#include "runtime/thread_attach.h"

#include "runtime/host.h"
#include "runtime/mono_api.h"
#include "runtime/thread_state.h"

namespace Runtime {

namespace {
// Attaches the calling thread and leaves it in the state for native code; returns the cookie Detach needs.
void* Attach() {
  mono_thread_attach(Host::Get().RootDomain());
  return detail::EnterBlockingAfterAttach();
}

void Detach(void* cookie) {
  detail::LeaveBlockingBeforeDetach(cookie);
  if (MonoThread* thread = mono_thread_current()) mono_thread_detach(thread);
}

// Detaches, when the thread ends, a thread that EnsureThreadAttached attached.
struct AutoDetach {
  bool attached = false;
  void* cookie = nullptr;
  ~AutoDetach() {
    if (attached && mono_domain_get()) Detach(cookie);
  }
};
thread_local AutoDetach t_autoDetach;
}  // namespace

bool IsThreadAttached() { return mono_domain_get() != nullptr; }

void EnsureThreadAttached() {
  if (mono_domain_get()) return;
  t_autoDetach.cookie = Attach();
  t_autoDetach.attached = true;
}

ThreadAttachScope::ThreadAttachScope() {
  if (mono_domain_get()) return;
  cookie_ = Attach();
  attachedHere_ = true;
}

ThreadAttachScope::~ThreadAttachScope() {
  if (attachedHere_) Detach(cookie_);
}

}  // namespace Runtime
