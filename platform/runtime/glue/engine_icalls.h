#pragma once
// The internal calls of the engine facade (Engine.dll), one table per facade class. Host::Start registers
// them; nothing else needs to.

namespace Runtime {

class IcallRegistry;

void RegisterEngineIcalls(IcallRegistry& registry);

// The tables, one per area.
void RegisterDebugIcalls(IcallRegistry& registry);        // Engine.Debug
void RegisterValueTypeIcalls(IcallRegistry& registry);    // Engine.Vector2 … Engine.Rect
void RegisterTimeIcalls(IcallRegistry& registry);         // Engine.Time
void RegisterApplicationIcalls(IcallRegistry& registry);  // Engine.Application
void RegisterSceneIcalls(IcallRegistry& registry);        // Engine.Object, .SceneObject, .Component, .Transform
void RegisterRenderIcalls(IcallRegistry& registry);       // Engine.Camera, Engine.Screen
void RegisterAssetIcalls(IcallRegistry& registry);        // Engine.TextFile, Engine.ShaderRecord
void RegisterUiIcalls(IcallRegistry& registry);           // Engine.UI.Graphic, .MaskableGraphic, .VertexHelper

}  // namespace Runtime
