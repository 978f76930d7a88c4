// libcurl, loaded on the first call of its API rather than when the process starts. Loading it at start
// brings in its whole tree of libraries (TLS, Kerberos, LDAP, SSH …) and their constructors, a good part of
// a start that needs no network at all (an application run from its local content). The engine calls the
// API as usual; these definitions stand in for the library's and forward to it once it is loaded. When it
// cannot be loaded, set-up calls fail the way libcurl reports failures (no handle, CURLE_FAILED_INIT), so
// transfers end with an error rather than the process failing to start.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct Api {
  bool loaded = false;
  CURLcode (*globalInit)(long);
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  CURLM* (*multiInit)();
  CURLMcode (*multiCleanup)(CURLM*);
  CURLMcode (*multiAddHandle)(CURLM*, CURL*);
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
  CURLMcode (*multiPerform)(CURLM*, int*);
  CURLMcode (*multiPoll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multiWakeup)(CURLM*);
  CURLMsg* (*multiInfoRead)(CURLM*, int*);
};

template <class F>
bool Resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once; kept for the life of the process (libcurl is not made to be unloaded).
const Api& Curl() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    bool all = true;
    auto resolve = [&](const char* name, auto& function) { all = Resolve(library, name, function) && all; };
    resolve("curl_global_init", api.globalInit);
    resolve("curl_easy_init", api.easyInit);
    resolve("curl_easy_cleanup", api.easyCleanup);
    resolve("curl_easy_setopt", api.easySetopt);
    resolve("curl_easy_getinfo", api.easyGetinfo);
    resolve("curl_easy_strerror", api.easyStrerror);
    resolve("curl_multi_init", api.multiInit);
    resolve("curl_multi_cleanup", api.multiCleanup);
    resolve("curl_multi_add_handle", api.multiAddHandle);
    resolve("curl_multi_remove_handle", api.multiRemoveHandle);
    resolve("curl_multi_perform", api.multiPerform);
    resolve("curl_multi_poll", api.multiPoll);
    resolve("curl_multi_wakeup", api.multiWakeup);
    resolve("curl_multi_info_read", api.multiInfoRead);
    api.loaded = all;
  });
  return api;
}

// An option's one argument, read by the option's type the way libcurl reads it (the type is encoded in the
// option's number).
template <class Call>
auto WithOptionValue(int option, va_list args, Call call) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return call(va_arg(args, long));
  if (option < CURLOPTTYPE_FUNCTIONPOINT) return call(va_arg(args, void*));
  if (option < CURLOPTTYPE_OFF_T) return call(va_arg(args, void (*)()));
  if (option < CURLOPTTYPE_BLOB) return call(va_arg(args, curl_off_t));
  return call(va_arg(args, void*));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return Curl().loaded ? Curl().globalInit(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return Curl().loaded ? Curl().easyInit() : nullptr; }

// The calls below take a handle, which exists only once the library is loaded.
void curl_easy_cleanup(CURL* easy) {
  if (Curl().loaded) Curl().easyCleanup(easy);
}

CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  if (!Curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode code = WithOptionValue(option, args, [&](auto value) { return Curl().easySetopt(easy, option, value); });
  va_end(args);
  return code;
}

CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  if (!Curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* result = va_arg(args, void*);
  va_end(args);
  return Curl().easyGetinfo(easy, info, result);
}

const char* curl_easy_strerror(CURLcode code) {
  return Curl().loaded ? Curl().easyStrerror(code) : "The network library (libcurl.so.4) could not be loaded";
}

CURLM* curl_multi_init() { return Curl().loaded ? Curl().multiInit() : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* multi) { return Curl().loaded ? Curl().multiCleanup(multi) : CURLM_BAD_HANDLE; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return Curl().loaded ? Curl().multiAddHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return Curl().loaded ? Curl().multiRemoveHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return Curl().loaded ? Curl().multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  return Curl().loaded ? Curl().multiPoll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) { return Curl().loaded ? Curl().multiWakeup(multi) : CURLM_BAD_HANDLE; }

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  return Curl().loaded ? Curl().multiInfoRead(multi, left) : nullptr;
}

}  // extern "C"
