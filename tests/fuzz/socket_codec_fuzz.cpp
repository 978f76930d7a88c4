// libFuzzer target: any received text goes through the decoder and, for event packets, the event parser.
// Only the codec's own errors may come out; anything else (a crash, a sanitizer report, another exception)
// is a finding, and so is a decoded packet that does not encode again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/decoder.h"
#include "core/net/encoder.h"
#include "core/net/parser.h"
#include "core/net/socket_io_exception.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Bad payloads are logged; keep the run quiet and fast.
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace Kavra::Net;
  Packet packet;
  try {
    packet = Decoder().Decode(text);
  } catch (const SocketIOException&) {
    return 0;
  }
  if (packet.json) {
    try {
      Parser().Parse(*packet.json);
    } catch (const SocketIOException&) {
    }
  }
  // The JSON reader accepts UTF-8 only, so whatever it read can be written again.
  Encoder().Encode(packet);
  return 0;
}
