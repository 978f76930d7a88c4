/*
 * Carries the managed socket client's JSON, packet codec and component calls to the native Net
 * classes. JSON crosses as text plus a marker for absent, parsed or baked; FromFace rebuilds the
 * value on the way in, and FlagsOf with TextOf split it on the way out. Components are named by
 * packed id and looked up by Live on each call. Managed delegates are wrapped as native handlers,
 * acknowledgements or completions, and the emit calls choose a native overload from the kind of
 * argument and the callbacks given.
 */
#include "managed/glue/socket_icalls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/decoder.h"
#include "core/net/encoder.h"
#include "core/net/parser.h"
#include "core/net/socket_io_component.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"

namespace Kavra::Facade {

namespace {

using Net::JsonValue;
using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

// How a JSON value crosses: its compact text and whether it is baked (0 none, 1 value, 2 baked).
constexpr int32_t NoValue = 0;
constexpr int32_t Value = 1;
constexpr int32_t BakedValue = 2;

// Null text means no value and is not parsed. With baked set, the text goes to JsonValue::Baked
// instead of the parser, so the flag must match how the text was made.
std::optional<JsonValue> FromFace(const std::optional<std::string>& text, bool baked) {
  if (!text) return std::nullopt;
  return baked ? JsonValue::Baked(*text) : JsonValue::Parse(*text);
}
// Needed beside TextOf, which gives an empty string for an absent value: flag 0 is what tells the
// receiver that there was none.
int32_t FlagsOf(const std::optional<JsonValue>& json) {
  if (!json) return NoValue;
  return json->GetKind() == JsonValue::Kind::Baked ? BakedValue : Value;
}
std::string TextOf(const std::optional<JsonValue>& json) { return json ? json->ToString() : std::string(); }

// ---- JSONObject ----

std::string JsonNormalize(std::string text) { return JsonValue::Parse(text).ToString(); }
// The JSON helpers keep no native state between calls; each parses the text it is given, so the
// cost grows with the text and not with the part asked for.
int32_t JsonKind(std::string text) { return static_cast<int32_t>(JsonValue::Parse(text).GetKind()); }
int32_t JsonCount(std::string text) { return static_cast<int32_t>(JsonValue::Parse(text).Count()); }
std::string JsonElement(std::string text, int32_t index) {
  // Tested before the cast, since -1 as a 64-bit size_t would become 18446744073709551615.
  if (index < 0) throw Engine::Exception("System.ArgumentOutOfRangeException", "Index was out of range.");
  return JsonValue::Parse(text)[static_cast<std::size_t>(index)].ToString();
}
// A missing member comes back as no string at all, so the caller can tell it from a member whose
// content is empty.
std::optional<std::string> JsonMember(std::string text, std::string key) {
  auto member = JsonValue::Parse(text).Get(key);
  return member ? std::optional<std::string>(member->ToString()) : std::nullopt;
}
std::string JsonStringContent(std::string text) { return JsonValue::Parse(text).StringContent(); }
std::string JsonQuote(std::string text) { return JsonValue::FromString(text).ToString(); }

// ---- codec ----

Net::Packet PacketOf(int32_t engine, int32_t socket, int32_t attachments, std::optional<std::string> nsp, int32_t id,
                     std::optional<std::string> json, bool baked) {
  return Net::Packet(static_cast<Net::EnginePacketType>(engine), static_cast<Net::SocketPacketType>(socket),
                     attachments, nsp.value_or(std::string()), id, FromFace(json, baked));
}

std::string Encode(int32_t engine, int32_t socket, int32_t attachments, std::optional<std::string> nsp, int32_t id,
                   std::optional<std::string> json, bool baked) {
  return Net::Encoder().Encode(PacketOf(engine, socket, attachments, std::move(nsp), id, std::move(json), baked));
}

// engine, socket, attachments, nsp, id, flags, json
std::vector<std::string> Decode(std::string message) {
  Net::Packet p = Net::Decoder().Decode(message);
  // The positions are the contract with the reader, and numbers travel as decimal text so that one
  // string array holds everything. A packet with id 12 and no JSON has "12" at index 4, "0" at
  // index 5 and an empty string at index 6.
  return {std::to_string(static_cast<int32_t>(p.enginePacketType)),
          std::to_string(static_cast<int32_t>(p.socketPacketType)),
          std::to_string(p.attachments),
          p.nsp,
          std::to_string(p.id),
          std::to_string(FlagsOf(p.json)),
          TextOf(p.json)};
}

// name, flags, data
std::vector<std::string> Parse(std::string json, bool baked) {
  // The dereference always finds a value: FromFace returns none just for absent text, and json is
  // a plain string here.
  Net::SocketIOEvent e = Net::Parser().Parse(*FromFace(json, baked));
  return {e.name, std::to_string(FlagsOf(e.data)), TextOf(e.data)};
}

// ---- SocketIOComponent ----

Net::SocketIOComponent& Live(uint64_t id) {
  // The id is resolved anew on each call, so no pointer outlives the component. An id that finds
  // nothing and an id of some other kind of object both give null and throw the same exception.
  auto* socket = dynamic_cast<Net::SocketIOComponent*>(Engine::Object::Find(Engine::ObjectId::FromPacked(id)));
  if (socket == nullptr)
    throw Engine::Exception::NullReference("The SocketIOComponent behind this face no longer exists.");
  return *socket;
}

// A managed handler: `identity` is the game's delegate (what Off compares), `call` the facade's wrapper
// that makes the SocketIOEvent from (name, flags, data).
class ManagedHandler final : public Net::EventHandler {
 public:
  ManagedHandler(ObjectRef identity, ObjectRef call) : identity_(identity), call_(call) {}
  void Invoke(const Net::SocketIOEvent& event) override { call_(event.name, FlagsOf(event.data), TextOf(event.data)); }
  // Compares identity_ and ignores call_, so a handler made for Off matches the one registered by
  // On although their wrappers differ. Handlers of another type never match.
  bool Equals(const EventHandler& other) const override {
    auto* managed = dynamic_cast<const ManagedHandler*>(&other);
    return managed != nullptr && identity_.Equals(managed->identity_);
  }

 private:
  ManagedDelegate<void(ObjectRef)> identity_;
  ManagedDelegate<void(std::string, int32_t, std::string)> call_;
};

// (flags, data) of the acknowledgement's payload.
Net::AckAction AckOf(ObjectRef call) {
  // A null delegate becomes an empty action, which Emit and EmitAsync test to pick an overload
  // without acknowledgement.
  if (call.IsNull()) return nullptr;
  // Shared, so copies of the returned callback use the same managed delegate.
  auto d = std::make_shared<ManagedDelegate<void(int32_t, std::string)>>(call);
  return [d](const std::optional<JsonValue>& json) { (*d)(FlagsOf(json), TextOf(json)); };
}
Net::SocketIOComponent::Completion CompletionOf(ObjectRef call) {
  // Does nothing rather than being empty, so the sender can call it without a test.
  if (call.IsNull()) return [](bool) {};
  auto d = std::make_shared<ManagedDelegate<void(bool)>>(call);
  return [d](bool ok) { (*d)(ok); };
}

void Init(uint64_t id, std::string url, bool debug, bool autoConnect, int32_t reconnectDelay, float ackExpirationTime,
          float pingInterval, float pingTimeout, std::string open, std::string connect, std::string disconnect,
          std::string error, std::string close, ObjectRef onMessage) {
  Net::KSocketConfig config;
  config.debug = debug;
  config.autoConnect = autoConnect;
  config.reconnectDelay = reconnectDelay;
  config.ackExpirationTime = ackExpirationTime;
  config.pingInterval = pingInterval;
  config.pingTimeout = pingTimeout;
  config.eventOpenName = std::move(open);
  config.eventConnectName = std::move(connect);
  config.eventDisconnectName = std::move(disconnect);
  config.eventErrorName = std::move(error);
  config.eventCloseName = std::move(close);
  std::function<void(const std::string&)> message;
  // Without a delegate, message stays an empty function, which is passed to the component as such.
  if (!onMessage.IsNull()) {
    auto d = std::make_shared<ManagedDelegate<void(std::string)>>(onMessage);
    message = [d](const std::string& text) { (*d)(text); };
  }
  // The component is looked up after the configuration is built, so a stale id throws here with
  // nothing changed on the native side.
  Live(id).Init(std::move(url), std::move(config), std::move(message));
}

void Connect(uint64_t id) { Live(id).Connect(); }
void Close(uint64_t id) { Live(id).Close(); }
bool IsConnected(uint64_t id) { return Live(id).IsConnected(); }
std::string GetSid(uint64_t id) { return Live(id).sid(); }
void SetSid(uint64_t id, std::string sid) { Live(id).SetSid(std::move(sid)); }
std::string GetUrl(uint64_t id) { return Live(id).url(); }
void SetHeader(uint64_t id, std::string header, std::string value) {
  Live(id).SetHeader(std::move(header), std::move(value));
}

void On(uint64_t id, std::string ev, ObjectRef identity, ObjectRef call) {
  // Both delegates are wrapped: identity lets Off find this handler later, and call is what runs
  // when the event arrives.
  Live(id).On(ev, std::make_shared<ManagedHandler>(identity, call));
}
void Off(uint64_t id, std::string ev, ObjectRef identity) {
  // This handler exists for the comparison and is never invoked here, so it needs no call
  // delegate.
  Live(id).Off(ev, std::make_shared<ManagedHandler>(identity, ObjectRef()));
}

// kind: 0 (ev), 1 (ev, str), 2 (ev, json); an acknowledgement when `ack` is given.
void EmitKind(
    Net::SocketIOComponent& s, int32_t kind, const std::string& arg, bool baked, Net::AckAction ack,
    const std::function<void(Net::SocketIOComponent&, const std::string*, const JsonValue*, Net::AckAction)>& send) {
  // data lives until send returns, so the pointer passed below is valid during that call and must
  // not be kept. For kinds 0 and 1 the JSON stays absent and baked has no effect.
  std::optional<JsonValue> data = kind == 2 ? FromFace(arg, baked) : std::nullopt;
  // At most one of the two pointers is set: kind 1 gives the text, kind 2 the JSON, kind 0
  // neither.
  send(s, kind == 1 ? &arg : nullptr, data ? &*data : nullptr, std::move(ack));
}

// The lambda may capture by reference because EmitKind calls it before returning. Kind 2 with an
// acknowledgement, for example, arrives with data and a set and takes the three-argument Emit.
void Emit(uint64_t id, int32_t kind, std::string ev, std::string arg, bool baked, ObjectRef ack) {
  EmitKind(Live(id), kind, arg, baked, AckOf(ack),
           [&](Net::SocketIOComponent& s, const std::string* str, const JsonValue* data, Net::AckAction a) {
             // The order of the tests matters: text comes first and is sent without the
             // acknowledgement, and the pair of data and a must be tried before either alone.
             if (str)
               s.Emit(ev, *str);
             else if (data && a)
               s.Emit(ev, *data, std::move(a));
             else if (data)
               s.Emit(ev, *data);
             else if (a)
               s.Emit(ev, std::move(a));
             else
               s.Emit(ev);
           });
}

// Makes the same choice of overload as Emit, in two forms: awaitable starts a send that returns a
// task and hooks done to it, otherwise done is handed to the send itself.
void EmitAsync(uint64_t id, int32_t kind, std::string ev, std::string arg, bool baked, ObjectRef ack, ObjectRef done,
               bool awaitable) {
  auto complete = CompletionOf(done);
  EmitKind(Live(id), kind, arg, baked, AckOf(ack),
           [&](Net::SocketIOComponent& s, const std::string* str, const JsonValue* data, Net::AckAction a) {
             if (awaitable) {
               // Optional because the task is produced by one of five branches; each of them
               // assigns it, so it holds a value when OnCompleted is reached.
               std::optional<Net::SendTask> task;
               if (str)
                 task = s.EmitAsync(ev, *str);
               else if (data && a)
                 task = s.EmitAsync(ev, *data, std::move(a));
               else if (data)
                 task = s.EmitAsync(ev, *data);
               else if (a)
                 task = s.EmitAsync(ev, std::move(a));
               else
                 task = s.EmitAsync(ev);
               // Attached after the send has been started, unlike the overloads below, which
               // receive the completion with the call.
               task->OnCompleted(complete);
               return;
             }
             if (str)
               s.EmitAsync(ev, *str, complete);
             else if (data && a)
               s.EmitAsync(ev, *data, std::move(a), complete);
             else if (data)
               s.EmitAsync(ev, *data, complete);
             else if (a)
               s.EmitAsync(ev, std::move(a), complete);
             else
               s.EmitAsync(ev, complete);
           });
}

// mode picks the way of sending: 0 sends without a completion and ignores done, 1 passes done
// along, and any other value goes through the returned task.
void EmitPacket(uint64_t id, int32_t engine, int32_t socket, int32_t attachments, std::optional<std::string> nsp,
                int32_t packetId, std::optional<std::string> json, bool baked, ObjectRef done, int32_t mode) {
  auto& s = Live(id);
  Net::Packet packet = PacketOf(engine, socket, attachments, std::move(nsp), packetId, std::move(json), baked);
  if (mode == 0)
    s.EmitPacket(packet);
  else if (mode == 1)
    s.EmitPacketAsync(packet, CompletionOf(done));
  else
    s.EmitPacketAsync(packet).OnCompleted(CompletionOf(done));
}

void EmitClose(uint64_t id) { Live(id).EmitClose(); }
void EmitEvent(uint64_t id, std::string name, std::optional<std::string> data, bool baked) {
  // Null data makes an event without a value, which a managed handler then sees as flag 0 with
  // empty text.
  Live(id).EmitEvent(Net::SocketIOEvent(std::move(name), FromFace(data, baked)));
}

}  // namespace

void RegisterSocketIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  // The quoted names differ from the C++ ones in places, such as KindOf for JsonKind; they are the
  // names registered for the managed class, so renaming a C++ function leaves them as they are.
  registry.Add("Kavra.Net.JSONObject",
               {Icall<&JsonNormalize>("Normalize"), Icall<&JsonKind>("KindOf"), Icall<&JsonCount>("CountOf"),
                Icall<&JsonElement>("ElementOf"), Icall<&JsonMember>("MemberOf"), Icall<&JsonStringContent>("StringOf"),
                Icall<&JsonQuote>("Quote")});
  registry.Add("Kavra.Net.Encoder", {Icall<&Encode>("EncodeNative")});
  registry.Add("Kavra.Net.Decoder", {Icall<&Decode>("DecodeNative")});
  registry.Add("Kavra.Net.Parser", {Icall<&Parse>("ParseNative")});
  registry.Add(
      "Kavra.Net.SocketIOComponent",
      {Icall<&Init>("InitNative"), Icall<&Connect>("ConnectNative"), Icall<&Close>("CloseNative"),
       Icall<&IsConnected>("IsConnectedNative"), Icall<&GetSid>("GetSid"), Icall<&SetSid>("SetSid"),
       Icall<&GetUrl>("GetUrl"), Icall<&SetHeader>("SetHeaderNative"), Icall<&On>("OnNative"), Icall<&Off>("OffNative"),
       Icall<&Emit>("EmitNative"), Icall<&EmitAsync>("EmitAsyncNative"), Icall<&EmitPacket>("EmitPacketNative"),
       Icall<&EmitClose>("EmitCloseNative"), Icall<&EmitEvent>("EmitEventNative")});
}

}  // namespace Kavra::Facade
