#pragma once
// ParticleSystem: a stand-in that counts how often it was played and stopped; nothing is emitted.

#include <cstdint>

#include "engine/component.h"

namespace Engine::UI {

class ParticleSystem : public Clonable<ParticleSystem> {
 public:
  ParticleSystem() { SetPasses(FramePass::None); }
  void Play() {
    ++plays_;
    playing_ = true;
  }
  void Stop() {
    ++stops_;
    playing_ = false;
  }
  bool IsPlaying() const { return playing_; }
  uint32_t Plays() const { return plays_; }
  uint32_t Stops() const { return stops_; }

 private:
  uint32_t plays_ = 0;
  uint32_t stops_ = 0;
  bool playing_ = true;  // plays on wake
};

}  // namespace Engine::UI
