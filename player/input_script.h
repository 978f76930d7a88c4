#pragma once
// Scripted pointer input for frame-stepped runs (--input FILE): one event per line, given to the event
// system just before the frame of that number runs. Blank lines and lines starting with "#" are skipped.
//
//   <frame> click <x> <y>                     a press and release at a screen point
//   <frame> drag <x1> <y1> <x2> <y2> <steps>  a press, `steps` moves, a release
//   <frame> select <object path>|none         the event system's selection
//
// Lines are applied in file order within a frame.

#include <string>
#include <vector>

namespace Player {

struct InputEvent {
  int frame = 0;
  std::string verb;
  std::vector<float> numbers;
  std::string target;  // select
};

class InputScript {
 public:
  // Throws std::invalid_argument naming the file and line of a malformed event.
  static InputScript Read(const std::string& path);
  // Gives the events of `frame` to the event system.
  void Apply(int frame) const;
  const std::vector<InputEvent>& Events() const { return events_; }

 private:
  std::vector<InputEvent> events_;
};

}  // namespace Player
