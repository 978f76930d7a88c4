#pragma once
// The project's place for work that must follow "RunGame" at start-up.

namespace Runtime {
class Domain;
}

namespace Kavra::Helper {

class HotUpdateLoadedHelper {
 public:
  HotUpdateLoadedHelper() = delete;
  static constexpr const char* InitLine =
      "<color=orange>[HotUpdateLoadedHelper.Init] 这个周期在主工程，在RunGame周期后被调用，需要自行修改Assets/Scripts/"
      "Helpers/HotUpdateLoadedHelper文件的Init方法</color>";
  // Writes InitLine to the engine's log, whatever the logging switches say, and does nothing else.
  static void Init(Runtime::Domain* domain);
};

}  // namespace Kavra::Helper
