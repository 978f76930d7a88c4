/*
 * Calls into Java through JNI and receives the messages Java sends back. A successful Start, or
 * Adopt, sets the process-wide VM pointer and then binds the player class's native method. Proxies
 * fetch the calling thread's JNIEnv for each operation, look methods up by name and a String-only
 * signature, and turn a pending Java exception into an engine one. Local references are deleted by
 * hand, since a native thread that does not return to Java would otherwise keep them.
 */
#include "android/java_bridge.h"

#include <dlfcn.h>
#include <jni.h>

#include <mutex>
#include <vector>

#include "engine/exception.h"
#include "engine/log.h"
#include "engine/posted_messages.h"

namespace Engine::Android {

namespace {

// `tried` is set by the first Start, even a failing one, and by Adopt; after that Start only
// reports whether `vm` is set.
struct VmState {
  std::mutex mutex;
  JavaVM* vm = nullptr;
  bool tried = false;
};

VmState& State() {
  static VmState state;
  return state;
}

// A JNIEnv is valid on one thread only, so it is asked for on each use and not stored. A thread
// unknown to the VM is attached first; null means no VM or a failed attach.
JNIEnv* Env() {
  JavaVM* vm = State().vm;
  if (vm == nullptr) return nullptr;
  void* env = nullptr;
  if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_EDETACHED && vm->AttachCurrentThread(&env, nullptr) != JNI_OK)
    return nullptr;
  return static_cast<JNIEnv*>(env);
}

std::string Utf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string out = chars != nullptr ? chars : "";
  if (chars != nullptr) env->ReleaseStringUTFChars(text, chars);
  return out;
}

// A pending Java exception becomes an engine exception with the exception's text.
void ThrowPending(JNIEnv* env, std::string_view what) {
  jthrowable thrown = env->ExceptionOccurred();
  if (thrown == nullptr) return;
  // JNI allows hardly any calls while an exception is pending, so it is cleared before the lookups
  // below.
  env->ExceptionClear();
  std::string text(what);
  jclass type = env->GetObjectClass(thrown);
  jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
  if (toString != nullptr) {
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    // toString can itself throw; its exception is dropped, and the null result then gives an empty
    // text.
    if (env->ExceptionCheck()) env->ExceptionClear();
    text = Utf8(env, described);
    env->DeleteLocalRef(described);
  }
  env->DeleteLocalRef(type);
  env->DeleteLocalRef(thrown);
  throw Engine::Exception("Engine.AndroidJavaException", text);
}

JNIEnv& LiveEnv() {
  JNIEnv* env = Env();
  if (env == nullptr) throw Engine::Exception::InvalidOperation("No Java VM is present.");
  return *env;
}

// Java's Player.sendMessage: the message is delivered on the main thread.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
  // A null argument stays apart from an empty one: null posts no text, "" posts an empty text. The
  // strings are copied here because the Java references end with this call.
  std::optional<std::string> text;
  if (arg != nullptr) text = Utf8(env, arg);
  PostedMessages::Post(Utf8(env, object), Utf8(env, method), std::move(text));
}

void RegisterPlayer(JNIEnv* env) {
  jclass player = env->FindClass(std::string(PlayerClass).c_str());
  if (player == nullptr) {
    // A failed FindClass leaves an exception pending, which would spoil the next JNI call. A
    // missing player class costs only the messages from Java; the VM stays usable.
    env->ExceptionClear();
    Debug::LogWarning("The Java player class is missing: Java code cannot send messages.");
    return;
  }
  static const JNINativeMethod natives[] = {
      {const_cast<char*>("sendMessage"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&SendMessage)}};
  if (env->RegisterNatives(player, natives, 1) != JNI_OK) {
    env->ExceptionClear();
    Debug::LogWarning("The Java player class has no sendMessage.");
  }
  env->DeleteLocalRef(player);
}

}  // namespace

bool JavaVm::Start(const std::string& libjvmPath, const std::string& classPath) {
  VmState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.tried) return s.vm != nullptr;
  s.tried = true;
  void* library = dlopen(libjvmPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    Debug::LogWarning("No Java VM: " + std::string(dlerror()));
    return false;
  }
  using CreateVm = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM"));
  if (create == nullptr) {
    Debug::LogWarning("No Java VM: " + libjvmPath + " has no JNI_CreateJavaVM.");
    return false;
  }
  std::string option = "-Djava.class.path=" + classPath;
  // -Xrs keeps the VM from taking over signals such as SIGINT and SIGTERM, which stay with the
  // host process. `option` must outlive the create call, as only its pointer is passed.
  JavaVMOption options[] = {{option.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  if (create(&vm, &env, &args) != JNI_OK) {
    Debug::LogWarning("No Java VM: it did not start.");
    return false;
  }
  s.vm = vm;
  // Runs with the mutex held, so RegisterPlayer must not lock it; Env reads the pointer without
  // locking.
  RegisterPlayer(static_cast<JNIEnv*>(env));
  return true;
}

void JavaVm::Adopt(JavaVM_* vm) {
  VmState& s = State();
  {
    std::lock_guard lock(s.mutex);
    s.vm = vm;
    // Keeps a later Start from creating a second VM beside the adopted one.
    s.tried = true;
  }
  if (JNIEnv* env = Env()) RegisterPlayer(env);
}

bool JavaVm::IsPresent() { return State().vm != nullptr; }

// The caller keeps its local reference and must delete it. A null object needs no VM, while a
// non-null one throws when there is none.
JavaObject::JavaObject(jobject local) {
  if (local == nullptr) return;
  JNIEnv& env = LiveEnv();
  ref_ = env.NewGlobalRef(local);
}

JavaObject::JavaObject(const JavaObject& other) : JavaObject(other.ref_) {}

JavaObject& JavaObject::operator=(const JavaObject& other) {
  if (this != &other) {
    // The copy is made first, so a throw leaves this object unchanged; after the swap the copy's
    // destructor releases the old reference.
    JavaObject copy(other);
    std::swap(ref_, copy.ref_);
  }
  return *this;
}

JavaObject::~JavaObject() {
  if (ref_ == nullptr) return;
  // Uses Env and not LiveEnv, because a destructor must not throw when the VM is absent.
  if (JNIEnv* env = Env()) env->DeleteGlobalRef(ref_);
}

JavaObject JavaObject::GetStatic(std::string_view className, std::string_view field) {
  JNIEnv* env = Env();
  if (env == nullptr) return {};
  jclass type = env->FindClass(std::string(className).c_str());
  if (type == nullptr) {
    env->ExceptionClear();
    return {};
  }
  // JNI matches the declared type exactly: a field declared as a subclass of Object is not found.
  jfieldID id = env->GetStaticFieldID(type, std::string(field).c_str(), "Ljava/lang/Object;");
  if (id == nullptr) {
    env->ExceptionClear();
    env->DeleteLocalRef(type);
    return {};
  }
  jobject value = env->GetStaticObjectField(type, id);
  JavaObject result(value);
  if (value != nullptr) env->DeleteLocalRef(value);
  env->DeleteLocalRef(type);
  return result;
}

void JavaObject::Call(std::string_view name, std::span<const std::string> args) const {
  if (ref_ == nullptr) throw Engine::Exception::NullReference("The Java object is null.");
  JNIEnv& env = LiveEnv();
  std::string signature = "(";
  // Every argument is a String, so two of them give "(Ljava/lang/String;Ljava/lang/String;)V". The
  // count therefore selects the Java overload.
  for (size_t i = 0; i < args.size(); ++i) signature += "Ljava/lang/String;";
  signature += ")V";
  jclass type = env.GetObjectClass(ref_);
  jmethodID method = env.GetMethodID(type, std::string(name).c_str(), signature.c_str());
  // The method ID outlives this reference, since the object itself keeps its class loaded.
  env.DeleteLocalRef(type);
  if (method == nullptr) ThrowPending(&env, "No method " + std::string(name) + signature);
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) values[i].l = env.NewStringUTF(args[i].c_str());
  env.CallVoidMethodA(ref_, method, values.data());
  for (jvalue& v : values) env.DeleteLocalRef(v.l);
  ThrowPending(&env, name);
}

std::optional<std::string> JavaObject::CallString(std::string_view name) const {
  if (ref_ == nullptr) throw Engine::Exception::NullReference("The Java object is null.");
  JNIEnv& env = LiveEnv();
  jclass type = env.GetObjectClass(ref_);
  jmethodID method = env.GetMethodID(type, std::string(name).c_str(), "()Ljava/lang/String;");
  env.DeleteLocalRef(type);
  if (method == nullptr) ThrowPending(&env, "No method " + std::string(name) + "()Ljava/lang/String;");
  auto result = static_cast<jstring>(env.CallObjectMethod(ref_, method));
  // Must come before the result is used, which means nothing if the method threw.
  ThrowPending(&env, name);
  if (result == nullptr) return std::nullopt;
  std::string text = Utf8(&env, result);
  env.DeleteLocalRef(result);
  return text;
}

}  // namespace Engine::Android
