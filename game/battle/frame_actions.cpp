// Compiled with floating-point contraction off: offsets and positions round in single precision as the
// battle's results on every device require.

#include "game/battle/frame_actions.h"

#include <cmath>

#include "engine/exception.h"
#include "game/battle/bezier.h"

namespace HotUpdateScripts::Scripts::NewFight::TweenAction {

using Engine::Transform;
using Engine::Vector3;

namespace {

// Called at each use, since the weak reference can lose its node between steps; throwing here
// stops an update before it moves the node or runs its callback.
Transform& Live(const Engine::ObjectRef<Transform>& node) {
  Transform* t = node.Get();
  if (!t) throw Engine::Exception::NullReference();
  return *t;
}

Transform& Required(Transform* node) {
  if (!node || !Engine::Object::IsAlive(node)) throw Engine::Exception::NullReference();
  return *node;
}

}  // namespace

FrameMove::FrameMove(Transform* node, Vector3 startPos, Vector3 endPos, float time, Action callback,
                     Action updateCallback, bool canPause)
    : FrameMove(node, startPos, endPos, time, std::move(callback), std::move(updateCallback), canPause, 0) {}

FrameMove::FrameMove(Transform* node, Vector3 startPos, Vector3 endPos, float time, Action callback,
                     Action updateCallback, bool canPause, int)
    : FrameActionBase(time, std::move(callback), canPause, 1),
      _startPos(startPos),
      _endPos(endPos),
      _updateCallback(std::move(updateCallback)) {
  Transform& t = Required(node);
  _moveNode = &t;
  const Vector3 at = t.Position();
  const float dx = at.x - startPos.x, dy = at.y - startPos.y, dz = at.z - startPos.z;
  // Compares squared distances, so a node within about 0.00001 units of start is left where it is
  // and the callback is not run.
  if (dx * dx + dy * dy + dz * dz >= 1e-10f) {
    t.SetPosition(startPos);
    if (_updateCallback) _updateCallback();
  }
  const float n = static_cast<float>(FrameNum);
  _offsetX = (endPos.x - startPos.x) / n;
  _offsetY = (endPos.y - startPos.y) / n;
  _offsetZ = (endPos.z - startPos.z) / n;
}

void FrameMove::Update() {
  // Works from the start and the step count instead of adding to the last position, so rounding
  // does not build up. From x 0 to 12.5 in 50 steps, the offset is 0.25 and step 8 gives x 2.
  const float n = static_cast<float>(CurFrameNum);
  Live(_moveNode).SetPosition({_startPos.x + static_cast<float>(_offsetX) * n,
                               _startPos.y + static_cast<float>(_offsetY) * n,
                               _startPos.z + static_cast<float>(_offsetZ) * n});
  if (_updateCallback) _updateCallback();
}

void FrameMove::EndUpdate() { Live(_moveNode).SetPosition(_endPos); }

FrameMoveDir::FrameMoveDir(Transform* node, Vector3 startPos, Vector3 endPos, float length, Action callback,
                           Action updateCallback, bool canPause)
    : FrameMove(node, startPos, endPos, 1.0f, std::move(callback), std::move(updateCallback), canPause, 0) {
  // The base spread the way from start to end over one second's steps, so the offsets' length is
  // the distance per step. With 50 such steps and a distance of 12.5 it is 0.25; a length of 3.1
  // then gives 12.4, cut to 12 steps.
  const double step = std::sqrt(_offsetX * _offsetX + _offsetY * _offsetY + _offsetZ * _offsetZ);
  const double steps = std::trunc(static_cast<double>(length) / step);
  // A zero step makes the quotient infinite or NaN, which must not reach the cast to int; the
  // negated range test is also true for NaN. The base constructor, placement included, has already
  // run by then.
  if (step == 0 || !(steps >= -2147483648.0 && steps < 2147483648.0))
    throw Engine::Exception::Argument(
        "A move by direction needs distinct start and end positions and a finite length.");
  // Replaced last, because the offsets had to be divided by the one-second count.
  FrameNum = static_cast<int>(steps);
}

// The offset can use FrameNum because the base is built before the members.
FrameRotate::FrameRotate(Transform* node, float startRotation, float endRotation, float time, Action callback,
                         bool canPause)
    : FrameActionBase(time, std::move(callback), canPause, 1),
      MoveNode(node),
      StartRotation(startRotation),
      EndRotation(endRotation),
      OffsetRotation((endRotation - startRotation) / static_cast<float>(FrameNum)),
      CurRotation(startRotation) {}

// The angle grows before each relative turn: from 0 to 90 in 3 steps, the first update turns by 30
// and the second by 60.
void FrameRotate::Update() {
  CurRotation += OffsetRotation;
  Live(MoveNode).Rotate({0, 0, CurRotation});
}

void FrameRotate::EndUpdate() { Live(MoveNode).Rotate({0, 0, EndRotation}); }

FrameTimer::FrameTimer(float time, Action endCallBack, bool canPause, std::function<void(int)> updateCallBack,
                       int frameSpace)
    : FrameActionBase(time, std::move(endCallBack), canPause, frameSpace), UpdateCallBack(std::move(updateCallBack)) {}

void FrameTimer::Update() {
  if (UpdateCallBack) UpdateCallBack(CurFrameNum);
}

FrameRepeatTimer::FrameRepeatTimer(float time, Action callback, int count, bool canPause)
    : FrameActionBase(time, std::move(callback), canPause, 1) {
  RepeatNum = count;
}

FrameBessel::FrameBessel(Transform* node, Vector3 startPos, Vector3 endPos, Vector3 c1, float time, Action callback,
                         std::function<void(Engine::Vector2)> updateCallBack, bool canPause)
    : FrameActionBase(time, std::move(callback), canPause, 1),
      StartPos(startPos),
      EndPos(endPos),
      C1(c1),
      UpdateCallBack(std::move(updateCallBack)) {
  Transform& t = Required(node);
  MoveNode = &t;
  t.SetPosition(startPos);
}

FrameBessel::FrameBessel(Transform* node, Vector3 startPos, Vector3 endPos, Vector3 c1, Vector3 c2, float time,
                         Action callback, std::function<void(Engine::Vector2)> updateCallBack, bool canPause)
    : FrameBessel(node, startPos, endPos, c1, time, std::move(callback), std::move(updateCallBack), canPause) {
  // The delegated constructor has set up a quadratic curve; both fields change here, before an
  // update can read them.
  C2 = c2;
  Type = BesselType::Two;
}

void FrameBessel::Update() {
  using Framework::Utility::Helper::Bezier;
  // Both counts become floats first, as integer division would give 0 until the last step: step 10
  // of 40 gives 0.25.
  const float t = static_cast<float>(CurFrameNum) / static_cast<float>(FrameNum);
  const Vector3 next = Type == BesselType::One ? Bezier::GetPoint(StartPos, C1, EndPos, t)
                                               : Bezier::GetPoint(StartPos, C1, C2, EndPos, t);
  Transform& node = Live(MoveNode);
  // Read before the move, while the callback runs after it, so the callback can compare this old
  // position with the node's new one.
  const Vector3 before = node.Position();
  node.SetPosition(next);
  if (UpdateCallBack) UpdateCallBack({before.x, before.y});
}

void FrameBessel::EndUpdate() { Live(MoveNode).SetPosition(EndPos); }

}  // namespace HotUpdateScripts::Scripts::NewFight::TweenAction
