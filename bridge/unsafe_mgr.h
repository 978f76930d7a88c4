#pragma once
// UnsafeMgr: kept for the game code that names it; it holds and does nothing.

namespace Kavra::Core {

class UnsafeMgr {
 public:
  UnsafeMgr() = default;
};

}  // namespace Kavra::Core
