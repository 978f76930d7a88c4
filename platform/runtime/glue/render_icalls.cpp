// Engine.Camera and Engine.Screen: the camera's projection settings and the screen stand-in's size.

#include <cstdint>

#include "engine/exception.h"
#include "engine/object.h"
#include "engine/render/render_components.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"
#include "runtime/live_object.h"
#include "ui/screen.h"

namespace Runtime {

namespace {

// The accessors below look the camera up again from its id on each call, so no native reference is
// kept between calls.
Engine::Camera& Live(uint64_t id) { return LiveObject<Engine::Camera>(id); }

bool GetOrthographic(uint64_t id) { return Live(id).orthographic; }
void SetOrthographic(uint64_t id, bool value) { Live(id).orthographic = value; }
float GetOrthographicSize(uint64_t id) { return Live(id).orthographicSize; }
// The value goes straight into the camera's field; this layer applies no range check or clamping.
void SetOrthographicSize(uint64_t id, float value) { Live(id).orthographicSize = value; }
// The screen size is read through statics, so these two calls take no id and need no live object.
int32_t GetWidth() { return Engine::UI::Screen::Width(); }
int32_t GetHeight() { return Engine::UI::Screen::Height(); }

}  // namespace

void RegisterRenderIcalls(IcallRegistry& registry) {
  // The quoted names are what the managed declarations must match; the C++ function names can
  // change freely.
  registry.Add("Engine.Camera", {Icall<&GetOrthographic>("GetOrthographic"), Icall<&SetOrthographic>("SetOrthographic"),
                                 Icall<&GetOrthographicSize>("GetOrthographicSize"),
                                 Icall<&SetOrthographicSize>("SetOrthographicSize")});
  registry.Add("Engine.Screen", {Icall<&GetWidth>("GetWidth"), Icall<&GetHeight>("GetHeight")});
}

}  // namespace Runtime
