/*
 * Reads a script of pointer events and replays it by frame number. Read checks the verb and its
 * arguments in full, so Apply can index the numbers without testing their count. Apply keeps no
 * position and scans the whole list for each frame, so the file need not be sorted by frame.
 */
#include "player/input_script.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/scene_object.h"
#include "ui/event_system.h"

namespace Player {

InputScript InputScript::Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::invalid_argument("--input: cannot read " + path);
  InputScript script;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    InputEvent event;
    if (!(words >> event.frame)) {
      // Blank lines and comments also fail to give a number, so they are told apart from real
      // errors only here.
      if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
      throw std::invalid_argument(path + ":" + std::to_string(number) + ": an event starts with its frame");
    }
    words >> event.verb;
    std::size_t needed = 0;
    if (event.verb == "click")
      needed = 2;
    else if (event.verb == "drag")
      needed = 5;
    else if (event.verb == "select")
      words >> event.target;
    else
      throw std::invalid_argument(path + ":" + std::to_string(number) + ": unknown event '" + event.verb + "'");
    // The count is tested before the read, so words beyond the needed ones stay unread. "10 drag 0
    // 0 100 0 5" stores five numbers, the last being the steps; "10 click 5" stores one and is
    // refused below.
    for (float v; event.numbers.size() < needed && words >> v;) event.numbers.push_back(v);
    if (event.numbers.size() < needed || event.frame < 0 || (event.verb == "select" && event.target.empty()) ||
        (event.verb == "drag" && event.numbers[4] < 1))
      throw std::invalid_argument(path + ":" + std::to_string(number) + ": malformed " + event.verb);
    script.events_.push_back(std::move(event));
  }
  return script;
}

void InputScript::Apply(int frame) const {
  using Engine::UI::EventSystem;
  for (const InputEvent& e : events_) {
    if (e.frame != frame) continue;
    const auto& n = e.numbers;
    if (e.verb == "click") {
      EventSystem::Click({n[0], n[1]});
    } else if (e.verb == "drag") {
      EventSystem::Drag({n[0], n[1]}, {n[2], n[3]}, static_cast<int>(n[4]));
    } else if (e.verb == "select") {
      // The path is looked up when the frame comes, so it may name an object created during the
      // run.
      EventSystem::SetSelected(e.target == "none" ? nullptr : Engine::SceneObject::Find(e.target));
    }
  }
}

}  // namespace Player
