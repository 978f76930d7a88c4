#pragma once
// Application services: run-state flags, the folders the application reads and writes, its version and
// target frame rate, the quit request and the quitting notification. The host sets them at start-up;
// tests set them freely and call Reset() between cases. Everything here is safe to use from any thread.

#include <functional>
#include <string>

namespace Engine {

class Application {
 public:
  // Running inside an editor rather than as a built player.
  static bool IsEditor();
  static void SetEditor(bool editor);
  // The game is running (set by the player for the length of the run).
  static bool IsPlaying();
  static void SetPlaying(bool playing);

  // Folder the application may write (downloads, logs, stored settings).
  static std::string WritableDataFolder();
  static void SetWritableDataFolder(std::string folder);
  // Read-only content shipped with the application.
  static std::string ContentFolder();
  static void SetContentFolder(std::string folder);
  // The application's own folder: build settings and scenes.
  static std::string ApplicationFolder();
  static void SetApplicationFolder(std::string folder);

  static std::string Version();
  static void SetVersion(std::string version);

  // Frames per second the player aims for; -1 means the platform default.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);

  // Paused (sent to the background, or stopped from the terminal) and focused (has the input focus); the
  // application starts unpaused and focused. A change sends "OnApplicationPause" or "OnApplicationFocus"
  // with the new value to every component of every scene object active in the hierarchy.
  // @warning Set them on the main thread: they message the scene.
  static bool IsPaused();
  static void SetPaused(bool paused);
  static bool IsFocused();
  static void SetFocused(bool focused);

  // Asks the player to end the run; it finishes the current frame, then stops.
  static void Quit(int exitCode = 0);
  static bool QuitRequested();
  static int QuitExitCode();

  // Quitting listeners run, in the order added, when the player raises NotifyQuitting() at the end of the
  // run. A listener that throws is logged and the others still run. Tokens are never reused.
  using QuittingListener = std::function<void()>;
  static int AddQuittingListener(QuittingListener listener);
  static void RemoveQuittingListener(int token);
  // Raises the notification once; later calls do nothing until Reset(). Listeners added or removed by a
  // listener take effect for the listeners not yet called.
  static void NotifyQuitting();
  static bool HasNotifiedQuitting();

  // Back to the start-up state: not editor, not playing, not paused, focused, empty folders, version "1.0",
  // frame rate -1, no quit request, no listeners, quitting not yet raised.
  static void Reset();
};

}  // namespace Engine
