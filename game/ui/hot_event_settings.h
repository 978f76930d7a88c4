#pragma once
// The stored form of the hot-event controls in scene files and their registration.
//
// Each control is registered as "Kavra.Zell.Runtime.UI.<Control>" and reads its interface-layer base's
// settings (ui/ui_registration.h) plus its lists:
//   Button, Dropdown, Slider, Toggle   "hotEvents": [<event>, …]
//   InputField                         "hotOnValueChanged", "hotOnEndEdit": [<event>, …]
//   EventTrigger                       "PointerEnterEvents" … "CancelEvents": [<event>, …]
//
//   <event> = { "classBind": <reference>,        the ClassBind component (an object stands for its ClassBind)
//               "className": "HotUpdateScripts.Menu", "methodName": "Open",
//               "sceneObject": <reference>,
//               "parameters": ["5", …],            the older form of the values (Button, EventTrigger)
//               "complexParameters": [<parameter>, …] }
//   <parameter> = { "Type": "System.Int32", "name": "count", "value": "5", "b": true, "obj": <reference>,
//                   "v2": [x, y], "v3": [x, y, z], "v4": [x, y, z, w], "q": [x, y, z, w],
//                   "m4": [16 numbers, row by row], "c": [r, g, b(, a)], "r": [x, y, width, height],
//                   "lm": 5, "enumVal": "Second", "enumActualVal": 1 }
//   <reference>: as in class-binding settings (bridge/class_bind_settings.h); paths resolve when the
//               control wakes.
// Every member is optional. A value of the wrong shape fails the component's settings (the loader logs it).

namespace Kavra::Zell::Runtime::UI {

// Registers the six controls with the engine's component registry (again after every reset of its state).
void RegisterHotEventControls();

}  // namespace Kavra::Zell::Runtime::UI
