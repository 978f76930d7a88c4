// The event socket's packet codec: encode and decode tables, the event parser's errors, round trips and
// the text forms used in debug output.

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/decoder.h"
#include "core/net/encoder.h"
#include "core/net/parser.h"
#include "core/net/socket_io_exception.h"
#include "engine/log.h"

namespace Kavra::Net {
namespace {

using E = EnginePacketType;
using S = SocketPacketType;

JsonValue J(const char* text) { return JsonValue::Parse(text); }

// Attachments come last and default to -1, because the decode and round-trip tables expect -1 from
// a text that carries no count. An id of -1 means that no id is written, while 0 is a real id.
Packet Message(S type, std::string nsp, int32_t id, std::optional<JsonValue> json, int32_t attachments = -1) {
  return Packet(E::MESSAGE, type, attachments, std::move(nsp), id, std::move(json));
}

struct EncodeCase {
  const char* name;
  Packet packet;
  const char* wire;
};

// A message is its engine digit, its socket digit, then for the binary types the attachment count
// and a dash, the namespace and a comma unless it is the default one, the id unless it is -1, and
// the payload. Thus 462-/x,3[{}] reads as MESSAGE 4, BINARY_ACK 6, 2 attachments, namespace /x, id
// 3 and the array. A plain event leaves the count out even when it is set to 0.
TEST(SocketCodec, EncodesEveryForm) {
  const std::vector<EncodeCase> cases = {
      {"ping", Packet(E::PING), "2"},
      {"pong", Packet(E::PONG), "3"},
      {"close", Packet(E::CLOSE), "1"},
      {"non-message types write their digit alone", Packet(E::CLOSE, S::EVENT, 2, "/chat", 5, J(R"(["a"])")), "1"},
      {"event without ack", Message(S::EVENT, "/", -1, J(R"(["a"])"), 0), R"(42["a"])"},
      {"namespace and id", Message(S::EVENT, "/chat", 12, J(R"(["a"])"), 0), R"(42/chat,12["a"])"},
      {"event expecting ack 7", Message(S::EVENT, "/", 7, J(R"(["a"])")), R"(427["a"])"},
      {"ack id 0 is an id", Message(S::ACK, "/", 0, J(R"([])")), R"(430[])"},
      {"binary event writes its attachments", Message(S::BINARY_EVENT, "/", -1, J(R"(["a"])"), 1), R"(451-["a"])"},
      {"binary ack", Message(S::BINARY_ACK, "/x", 3, J(R"([{}])"), 2), R"(462-/x,3[{}])"},
      {"empty namespace is the default", Message(S::EVENT, "", -1, J(R"(["a"])")), R"(42["a"])"},
      {"null payload of an empty text is left out", Message(S::DISCONNECT, "/", -1, J("")), "41"},
      {"null payload is left out", Message(S::DISCONNECT, "/", -1, J("null")), "41"},
      {"no payload", Message(S::CONNECT, "/chat", -1, std::nullopt), "40/chat,"},
      {"payload kept compact", Message(S::EVENT, "/", -1, J(R"([ "a" , { "b" : [1, 2.5, true] } ])")),
       R"(42["a",{"b":[1,2.5,true]}])"},
      {"baked payload as it stands", Message(S::EVENT, "/", -1, JsonValue::Baked(R"(["pre", 1])")), R"(42["pre", 1])"},
  };
  // One encoder writes all the rows, so text left over from one packet would show up in the next.
  Encoder encoder;
  for (const auto& c : cases) EXPECT_EQ(encoder.Encode(c.packet), c.wire) << c.name;
}

TEST(SocketCodec, EncodeFailureNamesThePacket) {
  // The array is built in code because parsing would already refuse the byte 0xFF, and the failure
  // has to come from Encode.
  Packet packet = Message(S::EVENT, "/", -1, JsonValue(nlohmann::ordered_json::array({std::string("bad \xff")})), 0);
  try {
    Encoder().Encode(packet);
    FAIL() << "a payload that is not UTF-8 encoded";
  } catch (const SocketIOException& e) {
    EXPECT_EQ(e.Type(), "Kavra.Net.SocketIOException");
    // The message contains the packet's own text form, which has to cope with the very byte that
    // broke the encoding: it is shown as U+FFFD, the bytes EF BF BD, instead of throwing a second
    // time.
    EXPECT_EQ(e.Message(),
              "Packet encoding failed: [Packet: enginePacketType=MESSAGE, socketPacketType=EVENT, attachments=0, "
              "nsp=/, id=-1, "
              "json=[\"bad \xEF\xBF\xBD\"]]");
    ASSERT_NE(e.InnerException(), nullptr);
  }
}

// With logsBadJson set, the payload cannot be read, yet Decode still returns the packet without it
// and logs one exception. A header that cannot be read throws instead.
struct DecodeCase {
  const char* wire;
  Packet packet;
  bool logsBadJson = false;
};

TEST(SocketCodec, DecodesEveryForm) {
  // Digits after the socket type are the id, up to the first character that is not a digit: 4312
  // is an ACK with id 12 and no payload, and 432147483647[] carries the largest id an int32_t
  // holds. The comma after a namespace may be missing at the end of the text.
  const std::vector<DecodeCase> cases = {
      {"2", Packet(E::PING)},
      {"3", Packet(E::PONG)},
      {"6", Packet(E::NOOP)},
      {"40", Message(S::CONNECT, "/", -1, std::nullopt)},
      {"41", Message(S::DISCONNECT, "/", -1, std::nullopt)},
      {R"(0{"sid":"abc","pingInterval":25000})",
       Packet(E::OPEN, S::UNKNOWN, -1, "/", -1, J(R"({"sid":"abc","pingInterval":25000})"))},
      {R"(42["a"])", Message(S::EVENT, "/", -1, J(R"(["a"])"))},
      {R"(427["a"])", Message(S::EVENT, "/", 7, J(R"(["a"])"))},
      {R"(42/chat,5["ev",{"x":1}])", Message(S::EVENT, "/chat", 5, J(R"(["ev",{"x":1}])"))},
      {R"(42/chat,["ev"])", Message(S::EVENT, "/chat", -1, J(R"(["ev"])"))},
      {"40/chat,", Message(S::CONNECT, "/chat", -1, std::nullopt)},
      {"40/chat", Message(S::CONNECT, "/chat", -1, std::nullopt)},
      {"432147483647[]", Message(S::ACK, "/", INT32_MAX, J("[]"))},
      {"4312", Message(S::ACK, "/", 12, std::nullopt)},
      {R"(42["a")", Message(S::EVENT, "/", -1, std::nullopt), true},
      {"3probe", Packet(E::PONG), true},
  };
  Decoder decoder;
  for (const auto& c : cases) {
    // A fresh capture for each row keeps one row's log entries out of the next row's count.
    Engine::ScopedLogCapture log;
    EXPECT_EQ(decoder.Decode(c.wire), c.packet) << c.wire;
    EXPECT_EQ(log->Entries().size(), c.logsBadJson ? 1u : 0u) << c.wire;
    // The count check above does not stop the test, so the emptiness check keeps the index below
    // valid when nothing was logged.
    if (c.logsBadJson && !log->Entries().empty()) {
      EXPECT_EQ(log->Entries()[0].type, Engine::LogType::Exception) << c.wire;
    }
  }
}

// The id 2147483648 is one more than the largest id the decode table accepts, so it has to fail
// and not wrap to a negative number. One digit is enough for a ping but not for a message, which
// also needs its socket type.
TEST(SocketCodec, UnreadableTextsFailWithTheWholeText) {
  // Empty, one character of a message, a leading letter, a non-digit socket type, an id past 32 bits.
  const std::vector<std::string> texts = {
      "", "4", "a", "x2", "4x", "-1", " 2", R"(422147483648["a"])", R"(4299999999999["a"])"};
  Decoder decoder;
  for (const auto& text : texts) {
    try {
      decoder.Decode(text);
      // ADD_FAILURE records the miss and lets the loop go on to the remaining texts, where FAIL
      // would leave the test.
      ADD_FAILURE() << "decoded: '" << text << "'";
    } catch (const SocketIOException& e) {
      EXPECT_EQ(e.Message(), "Packet decoding failed: " + text);
      EXPECT_NE(e.InnerException(), nullptr) << text;
    }
  }
}

TEST(SocketCodec, DecodeReadsBackWhatEncodeWrote) {
  // Attachments stay at -1 here: a plain event does not write its count, so a 0 could not be read
  // back from the text.
  const std::vector<Packet> packets = {
      Packet(E::PING),
      Packet(E::PONG),
      Packet(E::CLOSE),
      Message(S::CONNECT, "/", -1, std::nullopt),
      Message(S::CONNECT, "/chat", -1, std::nullopt),
      Message(S::DISCONNECT, "/admin", -1, std::nullopt),
      Message(S::EVENT, "/", -1, J(R"(["a"])")),
      Message(S::EVENT, "/", 1, J(R"(["quote \" and \\ and \n","\u00e9\u4e2d"])")),
      Message(S::EVENT, "/room/1", 0, J(R"(["move",{"x":-1.25,"y":3e-7,"tags":[true,false,null]}])")),
      Message(S::ACK, "/", INT32_MAX, J(R"([{"ok":true}])")),
  };
  Encoder encoder;
  Decoder decoder;
  for (const auto& packet : packets) {
    std::string wire = encoder.Encode(packet);
    EXPECT_EQ(decoder.Decode(wire), packet) << wire;
  }
}

// A row without an event expects Parse to throw with exactly the text in error.
struct ParseCase {
  const char* array;
  std::optional<SocketIOEvent> event;
  const char* error = "";
};

// A value that is not an array counts as 0 parameters, so "ev" on its own gives the same error as
// []. The argument may be missing, an object or a string; an explicit null is refused and is not
// treated as missing.
TEST(SocketCodec, ParsesEventArrays) {
  const std::vector<ParseCase> cases = {
      {R"(["ev"])", SocketIOEvent("ev")},
      {R"(["ev",{"a":1}])", SocketIOEvent("ev", J(R"({"a":1})"))},
      {R"(["ev","text"])", SocketIOEvent("ev", JsonValue::FromString("text"))},
      {R"(["a","b","c"])", std::nullopt, "Invalid number of parameters received: 3"},
      {"[]", std::nullopt, "Invalid number of parameters received: 0"},
      {R"("ev")", std::nullopt, "Invalid number of parameters received: 0"},
      {"[1]", std::nullopt, "Invalid parameter type. NUMBER received while expecting STRING"},
      {R"([{}, "x"])", std::nullopt, "Invalid parameter type. OBJECT received while expecting STRING"},
      {R"(["ev",1])", std::nullopt, "Invalid argument type. NUMBER received"},
      {R"(["ev",[1]])", std::nullopt, "Invalid argument type. ARRAY received"},
      {R"(["ev",true])", std::nullopt, "Invalid argument type. BOOL received"},
      {R"(["ev",null])", std::nullopt, "Invalid argument type. NULL received"},
  };
  Parser parser;
  for (const auto& c : cases) {
    if (c.event) {
      EXPECT_EQ(parser.Parse(J(c.array)), *c.event) << c.array;
      continue;
    }
    try {
      parser.Parse(J(c.array));
      ADD_FAILURE() << "parsed: " << c.array;
    } catch (const SocketIOException& e) {
      EXPECT_EQ(e.Message(), c.error) << c.array;
    }
  }
}

TEST(SocketCodec, TextForms) {
  EXPECT_EQ(
      Message(S::EVENT, "/chat", 4, J(R"(["a"])"), 0).ToString(),
      R"([Packet: enginePacketType=MESSAGE, socketPacketType=EVENT, attachments=0, nsp=/chat, id=4, json=["a"]])");
  EXPECT_EQ(Packet().ToString(),
            "[Packet: enginePacketType=UNKNOWN, socketPacketType=UNKNOWN, attachments=-1, nsp=/, id=-1, json=]");
  // An engine type without a name is printed as its number. The 29 characters are 9 for "[Packet:
  // ", 17 for "enginePacketType=" and 3 for "9, ".
  EXPECT_EQ(Packet(static_cast<E>(9)).ToString().substr(0, 29), "[Packet: enginePacketType=9, ");
  EXPECT_EQ(SocketIOEvent("ev", J(R"({"a":"b"})")).ToString(), R"([SocketIOEvent: name=ev, data={"a":"b"}])");
  EXPECT_EQ(SocketIOEvent("ev").ToString(), "[SocketIOEvent: name=ev, data=]");
}

TEST(SocketJson, KindsAccessAndText) {
  EXPECT_EQ(J("").GetKind(), JsonValue::Kind::Null);
  EXPECT_EQ(J("").ToString(), "null");
  JsonValue object = J(R"({"z":1,"a":"s","m":[true]})");
  EXPECT_EQ(object.ToString(), R"({"z":1,"a":"s","m":[true]})") << "members keep their order";
  ASSERT_EQ(object.Count(), 3u);
  // Indexing an object goes by position, so 1 is the second member, "a". A position past the end
  // throws, whereas Get with an unknown name gives an empty result.
  EXPECT_EQ(object[1].StringContent(), "s");
  EXPECT_EQ(object.Get("m")->GetKind(), JsonValue::Kind::Array);
  EXPECT_FALSE(object.Get("missing"));
  EXPECT_THROW(object[3], Engine::Exception);
  // Baked text keeps its own kind even where it would parse as an array.
  EXPECT_EQ(JsonValue::Baked("[1]").GetKind(), JsonValue::Kind::Baked);
  EXPECT_EQ(JsonValue::KindName(JsonValue::Kind::Baked), "BAKED");
  EXPECT_EQ(J("2.5").GetKind(), JsonValue::Kind::Number);
  EXPECT_THROW(J("{"), Engine::Exception);
  std::string quoted;
  Engine::Net::AppendJsonString(quoted, "a\"b\\c\x01/é");
  EXPECT_EQ(quoted, "\"a\\\"b\\\\c\\u0001/é\"");
}

}  // namespace
}  // namespace Kavra::Net
