#pragma once
// The battle's actions: moves, moves by direction, rotations, timers, repeat timers and curve flights.
// Nodes are transforms, held weakly: a node destroyed while its action runs fails that action's next update
// with System.NullReferenceException.

#include <functional>

#include "engine/object_ref.h"
#include "engine/transform.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "game/battle/frame_action_base.h"

namespace HotUpdateScripts::Scripts::NewFight::TweenAction {

// Straight move from start to end over a time; the end update puts the node at end.
class FrameMove : public FrameActionBase {
 public:
  // Throws System.NullReferenceException without a node (after drawing the handle). Places the node at start
  // and runs updateCallback once when it is elsewhere.
  FrameMove(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, float time, Action callback,
            Action updateCallback, bool canPause);
  void Update() override;
  void EndUpdate() override;

  Engine::ObjectRef<Engine::Transform> _moveNode;
  Engine::Vector3 _startPos, _endPos;
  double _offsetX = 0, _offsetY = 0, _offsetZ = 0;
  Action _updateCallback;

 protected:
  // For FrameMoveDir: the base made with `time` and the placement and offsets done.
  FrameMove(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, float time, Action callback,
            Action updateCallback, bool canPause, int);
};

// Moves from start toward end by |end − start| / ceiling(1 s / step) per step until `length` is covered.
class FrameMoveDir : public FrameMove {
 public:
  // Throws System.ArgumentException when start equals end (the direction is undefined).
  FrameMoveDir(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, float length, Action callback,
               Action updateCallback, bool canPause);
};

// Turns the node about its own z axis each step by the running angle (relative turns), and by EndRotation
// once more at the end update.
class FrameRotate : public FrameActionBase {
 public:
  FrameRotate(Engine::Transform* node, float startRotation, float endRotation, float time, Action callback,
              bool canPause);
  void Update() override;
  void EndUpdate() override;

  Engine::ObjectRef<Engine::Transform> MoveNode;
  float StartRotation = 0, EndRotation = 0, OffsetRotation = 0, CurRotation = 0;
};

class FrameTimer : public FrameActionBase {
 public:
  FrameTimer(float time, Action endCallBack, bool canPause, std::function<void(int)> updateCallBack, int frameSpace);
  void Update() override;
  void EndUpdate() override {}

  std::function<void(int)> UpdateCallBack;
};

class FrameRepeatTimer : public FrameActionBase {
 public:
  FrameRepeatTimer(float time, Action callback, int count, bool canPause);
  void Update() override {}
  void EndUpdate() override {}
};

// A flight along a quadratic (One, through C1) or cubic (Two, through C1 and C2) curve. Each update reports
// the position the node had before it moved.
class FrameBessel : public FrameActionBase {
 public:
  enum class BesselType { One = 1, Two = 2 };
  FrameBessel(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1, float time,
              Action callback, std::function<void(Engine::Vector2)> updateCallBack, bool canPause);
  FrameBessel(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1,
              Engine::Vector3 c2, float time, Action callback, std::function<void(Engine::Vector2)> updateCallBack,
              bool canPause);
  void Update() override;
  void EndUpdate() override;

  Engine::ObjectRef<Engine::Transform> MoveNode;
  Engine::Vector3 StartPos, EndPos, C1, C2;
  BesselType Type = BesselType::One;
  std::function<void(Engine::Vector2)> UpdateCallBack;
};

}  // namespace HotUpdateScripts::Scripts::NewFight::TweenAction
