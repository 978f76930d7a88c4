/*
 * Tests the bundle format and the bundles built from it. Contents are encoded to bytes, then
 * either decoded directly into a view of names, kinds and payload ranges, or given to Bundle,
 * which hands out text files, shaders, templates and scenes. The loaded bundles form one shared
 * list keyed by name, so a second bundle of the same name is refused until the first is unloaded.
 * Asynchronous requests advance only when Frame is called or when their result is read, and their
 * listeners wait for a Frame even if the result is ready earlier.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/bundle.h"
#include "engine/bundle_format.h"
#include "engine/object_ref.h"
#include "engine/scene_manager.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

const char* kGameScene = R"({"name": "Game", "objects": [
  {"name": "Root", "components": [{"type": "Recorder", "settings": {"tag": "scene"}}],
   "children": [{"name": "Child"}]}]})";
const char* kEnemyTemplate = R"({"name": "Enemy", "position": [1, 2, 3],
  "components": [{"type": "Recorder", "settings": {"tag": "enemy"}}], "children": [{"name": "Gun"}]})";

// Six entries of five kinds, and later counts rest on this mix. Without the scene five assets
// remain, and three of those load as TextFile: the two Text entries and the Bytes entry. The
// second text has no payload, which covers zero-sized entries.
BundleContents SampleContents(std::string name = "main/game.ab") {
  BundleContents c;
  c.name = std::move(name);
  c.entries = {
      {"Assets/Text/Intro.txt", AssetKind::Text, Bytes("héllo\nworld")},
      {"Assets/Dll/Code.bytes", AssetKind::Bytes, {0x00, 0xFF, 0x10, 0x00}},
      {"Assets/Scene/Game.scene.json", AssetKind::Scene, Bytes(kGameScene)},
      {"Assets/Prefab/Enemy.prefab.json", AssetKind::Template, Bytes(kEnemyTemplate)},
      {"Outline/Text2D", AssetKind::Shader, Bytes("// outline")},
      {"Assets/Text/Empty.txt", AssetKind::Text, {}},
  };
  return c;
}

// Rewrites the checksum after a deliberate change, so the directory checks are reached.
void Reseal(std::vector<uint8_t>& bytes) {
  // Data shorter than the header has no complete checksum field to write, so it stays as it is and
  // is left for the decoder to refuse.
  if (bytes.size() < kBundleHeaderSize) return;
  uint32_t a = 1, b = 0;
  // This is the Adler-32 sum over the whole bundle, with the checksum's own bytes 24 to 27 counted
  // as zero. They still take part in the loop, because b grows by a for each byte, zero or not;
  // skipping them would give another sum.
  for (size_t i = 0; i < bytes.size(); ++i) {
    a = (a + (i >= 24 && i < 28 ? 0 : bytes[i])) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t sum = b << 16 | a;
  // The sum is stored with its low byte first, b in the upper half and a in the lower. With a =
  // 0x1234 and b = 0x5678, bytes 24 to 27 become 34 12 78 56.
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

// Overwrites four bytes in place with the low byte first, so 0x10000000 is stored as 00 00 00 10.
// The vector does not grow, so at + 4 must not exceed its size.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Adds to the engine fixture what bundles need: a Recorder that scene and template JSON can
// create, and a known byte budget per frame.
class BundleTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base comes first because it resets the engine; a registration made before that reset
    // could not be relied on afterwards.
    EngineTest::SetUp();
    ComponentRegistry::Get().Register<Recorder>(
        "Recorder", [](Recorder& r, const nlohmann::json& s, const SceneReadContext&) { r.tag = s.value("tag", "r"); });
    // 4 MiB per frame is far more than a sample bundle, so a request normally finishes in one
    // Frame. Setting it for each case also undoes the tiny budgets of 100 or 16 bytes that some
    // cases choose.
    Bundle::SetBytesPerFrame(size_t{4} << 20);
  }
  // One frame of the bundle requests (the frame loop's hook).
  static void Frame() { Bundle::ProcessRequests(); }
  static Bundle& Load(const BundleContents& contents = SampleContents()) {
    Bundle* bundle = Bundle::LoadFromMemory(EncodeBundle(contents));
    EXPECT_NE(bundle, nullptr);
    return *bundle;
  }
};

// --- Format ------------------------------------------------------------------------------------------------

TEST(BundleFormat, RoundTripKeepsNamesKindsPayloadsAndOrder) {
  const BundleContents contents = SampleContents("päck/ünï.ab");
  const std::vector<uint8_t> bytes = EncodeBundle(contents);
  BundleView view;
  ASSERT_EQ(DecodeBundle(bytes, view), "");
  EXPECT_EQ(view.name, contents.name);
  ASSERT_EQ(view.entries.size(), contents.entries.size());
  for (size_t i = 0; i < view.entries.size(); ++i) {
    const BundleEntryView& e = view.entries[i];
    EXPECT_EQ(e.name, contents.entries[i].name);
    EXPECT_EQ(e.kind, contents.entries[i].kind);
    // Offsets count from the start of the whole bundle, not from the end of the directory. The
    // view gives ranges, so the encoded bytes must be kept to read the payloads.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size),
              contents.entries[i].payload);
  }
  // The header: magic, version 1, entry count, the whole size.
  EXPECT_EQ(std::memcmp(bytes.data(), "BNDL\r\n\x1a\n", 8), 0);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[12], contents.entries.size());
  // Only the two low bytes of the size field are compared, which is enough while the sample stays
  // below 65536 bytes.
  EXPECT_EQ(bytes[16] | bytes[17] << 8, static_cast<int>(bytes.size()));

  // A bundle with no entries is valid. The view still holds the sample's entries here, so decoding
  // must replace them and not append.
  BundleContents empty{"empty", {}};
  ASSERT_EQ(DecodeBundle(EncodeBundle(empty), view), "");
  EXPECT_TRUE(view.entries.empty());
}

TEST(BundleFormat, WritingRefusesWhatReadingWouldRefuse) {
  // In turn: no bundle name, a zero byte inside the name, no entry name, the same entry name twice
  // even though the kinds differ, and a kind outside the known values. The explicit length 3 keeps
  // the zero byte, where a plain literal would end at "a".
  const std::vector<BundleContents> bad = {
      {"", {}},
      {std::string("a\0b", 3), {}},
      {"b", {{"", AssetKind::Text, {}}}},
      {"b", {{"x", AssetKind::Text, {}}, {"x", AssetKind::Bytes, {}}}},
      {"b", {{"x", static_cast<AssetKind>(9), {}}}},
  };
  for (const BundleContents& c : bad) EXPECT_THROW(EncodeBundle(c), Exception) << c.name;
}

TEST(BundleFormat, ChecksStepByStepWithProgress) {
  const std::vector<uint8_t> bytes = EncodeBundle(SampleContents());
  BundleDecoder decoder(bytes);
  EXPECT_EQ(decoder.Progress(), 0);
  double last = 0;
  int steps = 0;
  while (decoder.Step(64) == BundleDecoder::State::Working) {
    EXPECT_GT(decoder.Progress(), last);
    EXPECT_LT(decoder.Progress(), 1);
    last = decoder.Progress();
    ++steps;
  }
  EXPECT_EQ(decoder.GetState(), BundleDecoder::State::Done);
  // The size is rounded up to whole 64-byte steps, less one because the step that returns Done
  // ends the loop before it is counted. For 130 bytes, 193 / 64 gives 3 steps, of which 2 report
  // Working.
  EXPECT_EQ(steps, static_cast<int>((bytes.size() + 63) / 64) - 1);
  EXPECT_EQ(decoder.Progress(), 1);
}

// Every cut and every single bit flip is an error; random damage behind a valid checksum never crashes.
TEST(BundleFormat, DamagedDataIsAnErrorNeverACrash) {
  const std::vector<uint8_t> good = EncodeBundle(SampleContents());
  BundleView view;
  // Cuts at each length from nothing up to one byte short, so the ends of the header, the records
  // and the payloads are all hit.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
    EXPECT_NE(DecodeBundle(bytes, view), "") << "cut at " << cut;
  }
  std::vector<uint8_t> longer = good;
  // Data past the recorded end is refused as well, so the stored size must match exactly and is
  // not just a lower bound.
  longer.push_back(0);
  EXPECT_NE(DecodeBundle(longer, view), "");

  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::vector<uint8_t> bytes = good;
    // The bit number splits into a byte and a position in it: bit 13 is bit 5 of byte 1. No Reseal
    // follows, so flips in payload text must be caught as well.
    bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_NE(DecodeBundle(bytes, view), "") << "bit " << bit;
  }

  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  size_t accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      // Mostly the header and directory, where the numbers that steer reading are.
      const size_t span = random() % 3 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 200);
      bytes[random() % span] ^= static_cast<uint8_t>(1u << (random() % 8));
    }
    // About a quarter of the rounds also cut the data, to a length from 0 to one less than its
    // size. The cut must come before Reseal, or the checksum alone would reject it.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    Reseal(bytes);
    // With a fresh checksum, damage confined to a payload is ordinary valid data, so success is
    // allowed here. What must hold is that each range reported still lies inside the bytes.
    if (DecodeBundle(bytes, view).empty()) {
      ++accepted;
      for (const BundleEntryView& e : view.entries) ASSERT_LE(e.offset + e.size, bytes.size());
    }
  }
  // Shows that the directory checks reject at least some rounds. An exact count is not wanted,
  // since a change to the sample would move it.
  EXPECT_LT(accepted, 20000u);
}

TEST(BundleFormat, DirectoryDamageBehindAValidChecksumIsNamed) {
  const std::vector<uint8_t> good =
      EncodeBundle(BundleContents{"b", {{"x", AssetKind::Text, Bytes("abc")}, {"y", AssetKind::Text, Bytes("de")}}});
  const size_t first = kBundleHeaderSize + 1;  // after the name "b"
  // A record is followed directly by its name, so the second record starts one record size and one
  // byte ("x") after the first. Its own name, "y", then lies at second + kBundleRecordSize.
  const size_t second = first + kBundleRecordSize + 1;
  // One kind of damage: a label for failure messages, the change to make, and a fragment that the
  // decoder's error must contain.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
  };
  // The fixed positions are the version at 8, flags at 10, entry count at 12 and name size at 28.
  // Within a record, the kind is at 0, flags at 2, name size at 4, payload offset at 8 and payload
  // size at 16. The huge payload size matters because adding it to the offset wraps around 64
  // bits: offset + 0xFFFFFFFFFFFFFFF0 equals offset - 16, which would look in range to a check
  // that just adds the two.
  const std::vector<Case> cases = {
      {"version", [](auto& b) { b[8] = 2; }, "format version 2"},
      {"flags", [](auto& b) { b[10] = 1; }, "unknown flags"},
      {"entry count", [](auto& b) { Put32(b, 12, 0x10000000); }, "entry count"},
      {"name size", [](auto& b) { Put32(b, 28, 0xFFFFFFF0); }, "bundle name"},
      {"empty name", [](auto& b) { Put32(b, 28, 0); }, ""},
      {"kind", [&](auto& b) { b[first] = 0; }, "unknown kind"},
      {"record flags", [&](auto& b) { b[first + 2] = 1; }, "unknown flags"},
      {"entry name size", [&](auto& b) { Put32(b, first + 4, 0xFFFFFFFF); }, "runs past the end"},
      {"payload offset", [&](auto& b) { Put64(b, first + 8, 0xFFFFFFFFFFFFFFF0ull); }, "outside the data"},
      {"payload size", [&](auto& b) { Put64(b, first + 16, 0xFFFFFFFFFFFFFFF0ull); }, "outside the data"},
      {"payload in directory", [&](auto& b) { Put64(b, first + 8, 0); }, "overlaps the directory"},
      {"same names", [&](auto& b) { b[second + kBundleRecordSize] = 'x'; }, "listed twice"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    // Without a new checksum each case would stop at the checksum error, and the check it aims at
    // would never be reached.
    Reseal(bytes);
    BundleView view;
    const std::string error = DecodeBundle(bytes, view);
    EXPECT_NE(error, "") << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// --- Creation and the loaded list --------------------------------------------------------------------------

TEST_F(BundleTest, DamagedDataOrATakenNameGivesNoBundleAndAnError) {
  std::vector<uint8_t> bytes = EncodeBundle(SampleContents());
  std::string error;
  EXPECT_EQ(Bundle::LoadFromMemory({}, &error), nullptr);
  EXPECT_NE(error, "");
  // Losing one byte is enough to make the whole bundle damaged; nothing is loaded from the part
  // that is still there, and the loaded list stays empty.
  bytes.pop_back();
  EXPECT_EQ(Bundle::LoadFromMemory(bytes, &error), nullptr);
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_TRUE(Bundle::AllLoaded().empty());

  Bundle& first = Load();
  EXPECT_EQ(Bundle::LoadFromMemory(EncodeBundle(SampleContents()), &error), nullptr);
  EXPECT_TRUE(Logged("another bundle with the same name is already loaded"));
  // The refused bundle leaves the first one untouched, and the list holds no trace of the attempt.
  EXPECT_EQ(Bundle::AllLoaded(), std::vector<Bundle*>{&first});

  Bundle& other = Load(SampleContents("main/other.ab"));
  // The list is in loading order.
  EXPECT_EQ(Bundle::AllLoaded(), (std::vector<Bundle*>{&first, &other}));
  EXPECT_EQ(Bundle::Find("main/other.ab"), &other);
  EXPECT_EQ(other.ToString(), "main/other.ab (Engine.Bundle)");

  // The unload takes effect at once, without a frame in between: the object is dead, the list is
  // shorter and the name can be taken again.
  first.Unload(false);
  EXPECT_FALSE(Object::IsAlive(&first));
  EXPECT_EQ(Bundle::Find("main/game.ab"), nullptr);
  EXPECT_EQ(Bundle::AllLoaded(), std::vector<Bundle*>{&other});
  EXPECT_NE(Bundle::LoadFromMemory(EncodeBundle(SampleContents())), nullptr) << "the name is free again";
}

TEST_F(BundleTest, ListsItsEntries) {
  Bundle& b = Load();
  // Scenes are kept out of the asset names and have a list of their own. Both follow the order of
  // the entries in the bundle.
  EXPECT_EQ(b.AssetNames(),
            (std::vector<std::string>{"Assets/Text/Intro.txt", "Assets/Dll/Code.bytes",
                                      "Assets/Prefab/Enemy.prefab.json", "Outline/Text2D", "Assets/Text/Empty.txt"}));
  EXPECT_EQ(b.ScenePaths(), std::vector<std::string>{"Assets/Scene/Game.scene.json"});
  EXPECT_EQ(b.KindOf("Outline/Text2D"), AssetKind::Shader);
  EXPECT_FALSE(b.KindOf("missing").has_value());
  // Contains answers for scenes too, although they are not among the asset names.
  EXPECT_TRUE(b.Contains("Assets/Scene/Game.scene.json"));
}

// --- Loads -------------------------------------------------------------------------------------------------

TEST_F(BundleTest, TypedLoadsGiveTheEntrysObjectOrNoneOrATypeError) {
  Bundle& b = Load();
  TextFile* intro = b.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->Text(), "héllo\nworld");
  EXPECT_EQ(intro->Bytes().size(), std::string_view("héllo\nworld").size());
  // A text file is named after the last part of its entry without the extension, while a shader
  // below keeps its whole entry name, slash included.
  EXPECT_EQ(intro->Name(), "Intro");
  EXPECT_EQ(intro->ToString(), "Intro (TextFile)");
  EXPECT_EQ(b.LoadAsset("Assets/Text/Intro.txt"), intro) << "the same object while it lives";

  TextFile* code = b.LoadAsset<TextFile>("Assets/Dll/Code.bytes");
  ASSERT_NE(code, nullptr);
  // A Bytes entry also loads as a TextFile. Zero bytes must survive in the middle and at the end,
  // so the payload may not be handled as a zero-terminated string.
  EXPECT_EQ(std::vector<uint8_t>(code->Bytes().begin(), code->Bytes().end()), (std::vector<uint8_t>{0, 0xFF, 0x10, 0}));
  ASSERT_NE(b.LoadAsset<TextFile>("Assets/Text/Empty.txt"), nullptr);
  EXPECT_TRUE(b.LoadAsset<TextFile>("Assets/Text/Empty.txt")->Text().empty());

  ShaderRecord* shader = b.LoadShader("Outline/Text2D");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->Name(), "Outline/Text2D");
  EXPECT_EQ(shader->Source(), "// outline");

  struct Case {
    const char* name;
    AssetType type;
  };
  const std::vector<Case> wrong = {{"Assets/Text/Intro.txt", AssetType::Shader},
                                   {"Outline/Text2D", AssetType::TextFile},
                                   {"Assets/Prefab/Enemy.prefab.json", AssetType::TextFile},
                                   {"Assets/Dll/Code.bytes", AssetType::Template}};
  for (const Case& c : wrong) {
    // By default a wrong type gives null, the same result as a missing entry. Only
    // OnWrongType::Throw lets a caller tell the two apart.
    EXPECT_EQ(b.LoadAsset(c.name, c.type), nullptr) << c.name;
    try {
      b.LoadAsset(c.name, c.type, OnWrongType::Throw);
      ADD_FAILURE() << c.name << " did not throw";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Type(), "System.InvalidCastException");
    }
  }
  // Missing names and scenes are no assets at all, so there is nothing to be of the wrong type.
  EXPECT_EQ(b.LoadAsset("missing", AssetType::TextFile, OnWrongType::Throw), nullptr);
  EXPECT_EQ(b.LoadAsset("Assets/Scene/Game.scene.json", AssetType::Any, OnWrongType::Throw), nullptr);

  // A destroyed asset is loaded anew.
  Object::DestroyNow(intro);
  // The bundle normally returns the object it made before, so it has to notice that this one is
  // dead and build a new one in its place.
  TextFile* again = b.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->Id(), ObjectId{});
  EXPECT_TRUE(Object::IsAlive(again));
  EXPECT_FALSE(Object::IsAlive(intro));
}

TEST_F(BundleTest, TemplatesAreDetachedUntilCopiedIntoTheActiveScene) {
  Bundle& b = Load();
  SceneObject* enemy = b.LoadAsset<SceneObject>("Assets/Prefab/Enemy.prefab.json");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->Name(), "Enemy");
  EXPECT_FALSE(enemy->GetScene().IsValid());
  EXPECT_FALSE(enemy->ActiveInHierarchy());
  EXPECT_EQ(enemy->GetTransform().ChildCount(), 1u);
  EXPECT_EQ(enemy->GetComponent<Recorder>()->tag, "enemy");
  // Recorder notes each callback, so an empty list proves that loading ran neither OnWake nor
  // OnEnabled on the template.
  EXPECT_TRUE(Events().empty()) << "a template never wakes";

  SceneObject& copy = SceneObject::Clone(*enemy);
  EXPECT_EQ(copy.GetScene(), SceneManager::Get().ActiveScene());
  EXPECT_EQ(copy.GetTransform().LocalPosition().y, 2);
  // One pair of events, since only the enemy itself carries a Recorder and its child "Gun" has
  // none. The tag "enemy" shows that the copy took over the component's settings.
  EXPECT_EQ(Events(), std::vector<std::string>({"enemy.wake", "enemy.enable"}));

  // A template without a name is named after its entry; a broken one is an error and no object.
  BundleContents more{"more",
                      {{"T/Plain.json", AssetKind::Template, Bytes("{}")},
                       {"T/Broken.json", AssetKind::Template, Bytes("{\"children\": 3}")},
                       {"T/NotJson.json", AssetKind::Template, Bytes("{")}}};
  Bundle& m = Load(more);
  ASSERT_NE(m.LoadAsset<SceneObject>("T/Plain.json"), nullptr);
  EXPECT_EQ(m.LoadAsset<SceneObject>("T/Plain.json")->Name(), "Plain");
  EXPECT_EQ(m.LoadAsset<SceneObject>("T/Broken.json"), nullptr);
  EXPECT_EQ(m.LoadAsset<SceneObject>("T/NotJson.json"), nullptr);
  // One error for each of the two broken templates. This is counted before LoadAllAssets, which
  // meets the same two entries again.
  EXPECT_EQ(CountLogged(LogType::Error), 2u);
  // Entries that fail to load are left out of the result, so it holds no null for them.
  EXPECT_EQ(m.LoadAllAssets().size(), 1u);
}

TEST_F(BundleTest, LoadAllFiltersByType) {
  Bundle& b = Load();
  // Six entries less the scene, which is not an asset.
  EXPECT_EQ(b.LoadAllAssets().size(), 5u);
  std::vector<Object*> texts = b.LoadAllAssets(AssetType::TextFile);
  ASSERT_EQ(texts.size(), 3u);
  // Loading everything and loading by name share their objects, so neither makes a second copy.
  EXPECT_EQ(texts[0], b.LoadAsset("Assets/Text/Intro.txt"));
  EXPECT_EQ(b.LoadAllAssets(AssetType::Shader), std::vector<Object*>{b.LoadShader("Outline/Text2D")});
  EXPECT_EQ(b.LoadAllAssets(AssetType::Template).size(), 1u);
}

// --- Unloading ---------------------------------------------------------------------------------------------

TEST_F(BundleTest, UnloadWithObjectsDestroysWhatWasLoadedButNotCopies) {
  Bundle& b = Load();
  // An ObjectRef turns false once its object is destroyed, so it can be tested after the unload,
  // where a plain pointer would not tell.
  ObjectRef<TextFile> text = b.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  ObjectRef<ShaderRecord> shader = b.LoadShader("Outline/Text2D");
  ObjectRef<SceneObject> enemy = b.LoadAsset<SceneObject>("Assets/Prefab/Enemy.prefab.json");
  ObjectRef<Transform> gun = &enemy->GetTransform().GetChild(0);
  // The copy belongs to the active scene and not to the bundle, so it must outlive the template it
  // was made from.
  ObjectRef<SceneObject> copy = &SceneObject::Clone(*enemy);
  ObjectRef<Bundle> bundle = &b;

  b.Unload(true);
  EXPECT_FALSE(bundle);
  EXPECT_FALSE(text);
  EXPECT_FALSE(shader);
  EXPECT_FALSE(enemy);
  EXPECT_FALSE(gun) << "a template goes with its children";
  EXPECT_TRUE(copy);
  EXPECT_TRUE(Bundle::AllLoaded().empty());

  // Until the frame ends the memory is there: a late load is an error, not a crash.
  EXPECT_EQ(b.LoadAsset("Assets/Text/Intro.txt"), nullptr);
  EXPECT_TRUE(Logged("is unloaded"));
  b.Unload(true);  // a second unload does nothing
  Step();
}

TEST_F(BundleTest, UnloadWithoutObjectsLeavesThemAliveAndUntied) {
  Bundle& b = Load();
  ObjectRef<TextFile> text = b.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  ObjectRef<SceneObject> enemy = b.LoadAsset<SceneObject>("Assets/Prefab/Enemy.prefab.json");
  // The bundle goes but its objects stay. The step afterwards ends the frame, so the text read
  // below cannot depend on memory that the bundle still held.
  b.Unload(false);
  Step();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "héllo\nworld");
  EXPECT_TRUE(enemy);

  // A new copy of the bundle gives new objects, and unloading it with objects leaves the old ones be.
  Bundle& again = Load();
  TextFile* fresh = again.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  EXPECT_NE(fresh, text.Get());
  // A bundle destroys the objects that it loaded itself. The older ones came from entries of the
  // same names in an earlier bundle, and neither the shared bundle name nor the shared entry names
  // tie them to this one.
  again.Unload(true);
  EXPECT_TRUE(text);
  EXPECT_TRUE(enemy);

  // They are destroyed like every engine object.
  Object::Destroy(text.Get());
  Step();
  EXPECT_FALSE(text);

  // Destroying a bundle object unloads it without its objects.
  Bundle& third = Load();
  ObjectRef<TextFile> kept = third.LoadAsset<TextFile>("Assets/Text/Intro.txt");
  Object::DestroyNow(&third);
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_TRUE(kept);
}

TEST_F(BundleTest, UnloadAllTakesEveryBundle) {
  Load();
  // The second bundle needs another name, because "main/game.ab" is taken by the first.
  ObjectRef<TextFile> text = Load(SampleContents("b2")).LoadAsset<TextFile>("Assets/Text/Intro.txt");
  Bundle::UnloadAll(true);
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_FALSE(text);
}

// --- Scenes ------------------------------------------------------------------------------------------------

TEST_F(BundleTest, TheSceneManagerLoadsScenesOfLoadedBundlesByPath) {
  Bundle& b = Load();
  // The scene manager is given just the path and finds the scene through the loaded bundles; the
  // bundle itself is not passed.
  Scene scene = SceneManager::Get().LoadScene("Assets/Scene/Game.scene.json");
  ASSERT_TRUE(scene.IsValid());
  EXPECT_EQ(scene.Name(), "Game");
  EXPECT_EQ(SceneManager::Get().ActiveScene(), scene);
  ASSERT_EQ(scene.RootCount(), 1u);
  EXPECT_EQ(scene.GetRootObjects()[0]->Name(), "Root");
  EXPECT_EQ(Events(), std::vector<std::string>({"scene.wake", "scene.enable"}));

  // Asynchronously too.
  auto op = SceneManager::Get().LoadSceneAsync("Assets/Scene/Game.scene.json", LoadSceneMode::Additive);
  ASSERT_NE(op, nullptr);
  Step();
  EXPECT_TRUE(op->IsDone());
  // Additive keeps the scene loaded before, so there are two; it is completed by a frame step and
  // not by the call itself.
  EXPECT_EQ(SceneManager::Get().SceneCount(), 2);

  // Only while the bundle is loaded.
  b.Unload(false);
  // Scenes already loaded are not the point here: with its bundle gone, the path can no longer be
  // read, and the load gives an invalid scene and a log entry.
  EXPECT_FALSE(SceneManager::Get().LoadScene("Assets/Scene/Game.scene.json").IsValid());
  EXPECT_TRUE(Logged("no scene source has it"));
  EXPECT_FALSE(Bundle::SceneSourceOfBundles()->ReadScene("Assets/Scene/Game.scene.json").has_value());
}

TEST_F(BundleTest, AnEngineResetDropsTheBundlesAndTheSceneSourceComesBack) {
  ObjectRef<Bundle> old = &Load();
  EngineState::Reset();
  // Registered again after the reset, because the scene loaded below contains a Recorder. This
  // time no settings reader is given, as the tag is not checked.
  ComponentRegistry::Get().Register<Recorder>("Recorder");
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_FALSE(old);
  Load();
  // This works without any setup of the scene source in the test, so loading a bundle after a
  // reset must be enough to connect it again.
  EXPECT_TRUE(SceneManager::Get().LoadScene("Assets/Scene/Game.scene.json").IsValid());
}

// --- Asynchronous creation ---------------------------------------------------------------------------------

TEST_F(BundleTest, AsyncCreationAdvancesPerFrameAndNotifiesOnce) {
  const std::vector<uint8_t> bytes = EncodeBundle(SampleContents());
  Bundle::SetBytesPerFrame(100);
  auto request = Bundle::LoadFromMemoryAsync(bytes);
  int calls = 0;
  request->OnCompleted([&](BundleCreateRequest& r) {
    ++calls;
    // The bundle is already available inside the listener, so a listener may use it straight away.
    EXPECT_NE(r.GetBundle(), nullptr);
  });
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->Progress(), 0);
  EXPECT_EQ(Bundle::Find("main/game.ab"), nullptr);

  // The size is rounded up to whole frames of 100 bytes: 950 bytes give 1049 / 100 = 10. The loop
  // starts at 1 and so runs nine frames that must leave the request unfinished; the tenth, after
  // it, completes it.
  const int frames = static_cast<int>((bytes.size() + 99) / 100);
  float last = 0;
  for (int i = 1; i < frames; ++i) {
    Frame();
    EXPECT_FALSE(request->IsDone()) << "frame " << i;
    EXPECT_GT(request->Progress(), last);
    EXPECT_LT(request->Progress(), 1);
    last = request->Progress();
  }
  EXPECT_EQ(calls, 0);
  Frame();
  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->Notified());
  EXPECT_EQ(request->Progress(), 1);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(request->GetBundle(), nullptr);
  EXPECT_EQ(Bundle::Find("main/game.ab"), request->GetBundle());
  Frame();
  EXPECT_EQ(calls, 1);

  // A listener added after the notification runs at once.
  int late = 0;
  request->OnCompleted([&](BundleCreateRequest&) { ++late; });
  EXPECT_EQ(late, 1);

  // After an unload the request has no bundle any more.
  request->GetBundle()->Unload(false);
  // The request does not keep the bundle alive, and it reports null instead of a dead object.
  EXPECT_EQ(request->GetBundle(), nullptr);
}

TEST_F(BundleTest, ReadingTheBundleEarlyFinishesAtOnceAndTheNotificationStillComesLater) {
  // At 16 bytes a frame the single Frame below cannot finish the sample, so GetBundle has to do
  // the remaining work itself.
  Bundle::SetBytesPerFrame(16);
  auto request = Bundle::LoadFromMemoryAsync(EncodeBundle(SampleContents()));
  int calls = 0;
  request->OnCompleted([&](BundleCreateRequest&) { ++calls; });
  Frame();
  Bundle* bundle = request->GetBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Progress(), 1);
  // Done and notified are separate states. Reading the result early completes the work but must
  // not run listeners inside the caller's code; they wait for the next Frame.
  EXPECT_FALSE(request->Notified());
  EXPECT_EQ(calls, 0);
  EXPECT_NE(bundle->LoadAsset<TextFile>("Assets/Text/Intro.txt"), nullptr);
  Frame();
  EXPECT_EQ(calls, 1);
  Frame();
  EXPECT_EQ(calls, 1);
}

TEST_F(BundleTest, AsyncCreationOfBadDataOrATakenNameCompletesWithAnError) {
  std::vector<uint8_t> cut = EncodeBundle(SampleContents());
  cut.resize(cut.size() / 2);
  auto damaged = Bundle::LoadFromMemoryAsync(cut);
  auto empty = Bundle::LoadFromMemoryAsync({});
  auto first = Bundle::LoadFromMemoryAsync(EncodeBundle(SampleContents()));
  auto second = Bundle::LoadFromMemoryAsync(EncodeBundle(SampleContents()));
  // One Frame handles all four requests, as the budget set in SetUp covers them together. They are
  // handled in the order they were made, so the first takes the name and the second finds it in
  // use.
  Frame();
  for (auto* r : {damaged.get(), empty.get(), second.get()}) {
    EXPECT_TRUE(r->IsDone());
    EXPECT_TRUE(r->Notified());
    EXPECT_EQ(r->GetBundle(), nullptr);
    EXPECT_NE(r->Error(), "");
  }
  EXPECT_NE(first->GetBundle(), nullptr);
  EXPECT_EQ(first->Error(), "");
  EXPECT_NE(second->Error().find("same name"), std::string::npos);
  // The damaged, the empty and the duplicate request each log one error, besides keeping its text
  // in the request itself.
  EXPECT_EQ(CountLogged(LogType::Error), 3u);
}

TEST_F(BundleTest, RequestsMadeByAListenerWaitForTheNextFrame) {
  // Held outside the listener so that the inner request can still be examined after the listener
  // has returned.
  std::shared_ptr<BundleCreateRequest> inner;
  auto outer = Bundle::LoadFromMemoryAsync(EncodeBundle(SampleContents("a")));
  outer->OnCompleted(
      [&](BundleCreateRequest&) { inner = Bundle::LoadFromMemoryAsync(EncodeBundle(SampleContents("b"))); });
  Frame();
  ASSERT_NE(inner, nullptr);
  // The inner request is made while Frame is running, yet that same call must not advance it, even
  // though the budget would allow it to finish.
  EXPECT_FALSE(inner->IsDone());
  Frame();
  EXPECT_TRUE(inner->Notified());
}

// --- Asynchronous asset loads ------------------------------------------------------------------------------

TEST_F(BundleTest, AsyncAssetLoadsCompleteNextFrameOrWhenRead) {
  Bundle& b = Load();
  auto text = b.LoadAssetAsync("Assets/Text/Intro.txt", AssetType::TextFile);
  auto wrong = b.LoadAssetAsync("Assets/Text/Intro.txt", AssetType::Shader);
  auto forced = b.LoadAssetAsync("Outline/Text2D");
  std::vector<std::string> order;
  text->OnCompleted([&](AssetLoadRequest& r) { order.push_back(r.AssetName()); });
  forced->OnCompleted([&](AssetLoadRequest& r) { order.push_back(r.AssetName()); });
  EXPECT_FALSE(text->IsDone());
  EXPECT_EQ(text->Progress(), 0);

  // Reading the asset finishes the request at once and gives the very object that a direct load
  // returns.
  EXPECT_EQ(forced->GetAsset(), b.LoadShader("Outline/Text2D"));
  EXPECT_TRUE(forced->IsDone());
  EXPECT_TRUE(order.empty());

  Frame();
  // Notifications follow the order of the requests, not of completion: the shader was ready first
  // but is reported second. The wrong-typed request between them has no listener and so adds
  // nothing.
  EXPECT_EQ(order, (std::vector<std::string>{"Assets/Text/Intro.txt", "Outline/Text2D"}));
  EXPECT_EQ(text->GetAsset<TextFile>(), b.LoadAsset<TextFile>("Assets/Text/Intro.txt"));
  EXPECT_EQ(text->Progress(), 1);
  EXPECT_TRUE(wrong->IsDone());
  EXPECT_EQ(wrong->GetAsset(), nullptr);
  // A wrong type does not throw here; the request completes with no asset and keeps the error
  // text.
  EXPECT_NE(wrong->Error(), "");
}

TEST_F(BundleTest, AnAsyncAssetLoadWhoseBundleGoesFirstCompletesWithNone) {
  Bundle& b = Load();
  auto request = b.LoadAssetAsync("Assets/Text/Intro.txt");
  bool called = false;
  // The flag becomes true only if the listener runs and also finds no asset, so one check covers
  // both.
  request->OnCompleted([&](AssetLoadRequest& r) { called = r.GetAsset() == nullptr; });
  b.Unload(true);
  Frame();
  EXPECT_TRUE(called);
  EXPECT_TRUE(Logged("its bundle was unloaded"));
  // An unloaded bundle gives no request at all, unlike a request made before the unload, which
  // still completes. No step has run since, so b may still be used here.
  EXPECT_EQ(b.LoadAssetAsync("Assets/Text/Intro.txt"), nullptr);
}

}  // namespace
}  // namespace Engine::Testing
