#pragma once
// Makes the event socket's component placeable: scene files and game code's AddComponent find it by
// "Kavra.Net.SocketIOComponent".

namespace Kavra::Net {

void RegisterNetComponents();

}  // namespace Kavra::Net
