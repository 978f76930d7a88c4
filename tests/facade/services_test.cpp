// Game code calls the framework's services through the facade: the shared constants and type tables, the
// AES text helpers, the battle record, the class-binding statics, the script components' adaptor and the
// message box's scene object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bridge/crypto_mgr.h"
#include "bridge/hot_component_adapter.h"
#include "content/message_box.h"
#include "engine/application.h"
#include "engine/scene_object.h"
#include "facade/facade_game.h"
#include "game/debug/battle_out_put.h"
#include "runtime/gc_handle.h"

namespace KavraTest {
namespace {

using Runtime::Arg;

// Calls static methods of the fixture's managed classes, which use the framework's services and
// return what they saw as text. The tests compare that text with fixed strings and, where native
// code can tell, with the native side: the cipher's output, the saved file, the adaptor's enabled
// state. Each test gets a fresh world and a game domain built after it. Managed objects needed
// across several calls are held in strong handles.
class Services : public ::testing::Test {
 protected:
  BootWorld world;
  FacadeGame game{"services"};
};

TEST_F(Services, ConstantsAndTypeTablesAreThoseOfTheFramework) {
  struct Case {
    const char* report;
    const char* expected;
  };
  for (const Case& c : {
           Case{"SharedArrays", "objects:True/0 bytes:True/0"},
           Case{"TypeTables",
                "Byte,SByte,Int16,UInt16,Int32,UInt32,Int64,UInt64,Single,Decimal,Double|"
                "Byte,SByte,Int16,UInt16,Int32,UInt32,Int64,UInt64,Single,Decimal,Double,Boolean,String|"
                "Vector2,Vector3,Vector4,Quaternion,Matrix4x4,Color,Rect,LayerMask"},
           Case{"EngineTypes", "all engine:True has SceneObject:True has Log:False"},
           Case{"Paths", "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes 9.536743E-07"},
       }) {
    EXPECT_EQ(game.Text("Constants", c.report), c.expected) << c.report;
  }
}

TEST_F(Services, TextsEncryptAsTheNativeCipherDoesAndRoundTrip) {
  const std::string key = "KavraTestKey0001";
  // The texts cover no input, plain ASCII, multi-byte characters and a length that is no multiple
  // of the 16-byte AES block: 40 is two blocks and 8 bytes.
  for (const std::string& text :
       {std::string(""), std::string("hello"), std::string("第1回合：胜利 ✓"), std::string(40, 'x')}) {
    SCOPED_TRACE(text);
    const std::string cipher = game.Text("Texts", "Encrypt", {text, key});
    EXPECT_EQ(cipher, Kavra::Core::CryptoMgr::EncryptStr(text, key));
    EXPECT_EQ(game.Text("Texts", "Decrypt", {cipher, key}), text);
    // The second key has 24 characters, so another valid AES key size is covered besides the 16 of
    // the first.
    EXPECT_EQ(game.Text("Texts", "RoundTrip", {text, "a 24 byte long key text."}), text);
  }
  const std::string cipher = game.Text("Texts", "Encrypt", {"secret", key});
  // This key also has 16 characters, so it is its content that fails and not its size; the five
  // characters of "short" below test the size.
  EXPECT_EQ(game.Text("Texts", "Decrypt", {cipher, "AnotherKey000002"}), "") << "a wrong key decrypts to nothing";
  EXPECT_EQ(game.Text("Texts", "Encrypt", {"secret", "short"}), "") << "a key of another size encrypts to nothing";
  // Only the key is passed; the malformed text comes from the managed side, which returns the name
  // of the exception it caught.
  EXPECT_EQ(game.Text("Texts", "DecryptMalformed", {key}), "FormatException");
}

TEST_F(Services, ABattleRecordIsSavedAndNeverReadBack) {
  const std::string record = "第1回合 A->B 12\n第2回合 B->A 7";
  // The folder is created up front, so the save does not depend on an earlier run having made it.
  std::filesystem::create_directories(Engine::Application::WritableDataFolder());
  EXPECT_EQ(game.Text("Records", "SaveAndLoad", {record}), "[]");
  const std::string path = APIs::BattleOutPut::RecordPath(Engine::Application::WritableDataFolder());
  // The load half of the call returned nothing, so the file is read directly to prove the save.
  // Binary mode keeps the newline in the record as it was written.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no record at " << path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), record);
  EXPECT_EQ(game.Text("Records", "SaveAndLoad", {""}), "[]");
  // Opens the file anew, since the first stream has already read to its end. An empty result shows
  // that the save did not append to the earlier record.
  std::ifstream again(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "") << "a save replaces the record";
}

TEST_F(Services, ClassBindingNamesTheAdaptorInterfaceAndTheScriptAdaptor) {
  // The plus sign is how reflection writes a nested type: Adaptor inside HotComponentAdapter.
  EXPECT_EQ(game.Text("BindingTypes", "Statics"),
            "Engine.ScriptComponent|Kavra.Core.IHotAdaptor|Kavra.Core.HotComponentAdapter+Adaptor|True|True");
}

TEST_F(Services, TheScriptAdaptorIsReachedFromItsHostedComponent) {
  using Adaptor = Kavra::Core::HotComponentAdapter::Adaptor;
  // Returns a handle to the managed object, not the adaptor, because the managed side must find
  // the adaptor from the object it hosts.
  auto host = [&](const char* name) -> Runtime::GcHandle {
    Engine::SceneObject& object = Engine::SceneObject::Create(name);
    Adaptor& adaptor = object.AddComponent<Adaptor>();
    Runtime::ObjectRef hosted = game.Type("Hosted").Instantiate();
    adaptor.BindHot(&game.Domain(), hosted);
    return Runtime::GcHandle::Strong(hosted);
  };
  Runtime::GcHandle first = host("First");
  Runtime::GcHandle second = host("Second");
  EXPECT_EQ(game.Text("Adaptors", "Describe", {Arg(first)}),
            "instance:True interface:True same:True object:First enabled:True domain:True");
  EXPECT_EQ(game.Text("Adaptors", "InList", {Arg(first), Arg(second)}), "2:True:1");
  EXPECT_EQ(game.Text("Adaptors", "ByGetComponent", {Arg(first)}), "same:True/True");

  // Switched off natively and read back through managed code: only the enabled part of the
  // description may change.
  Engine::SceneObject::Find("First")->GetComponent<Adaptor>()->SetEnabled(false);
  EXPECT_EQ(game.Text("Adaptors", "Describe", {Arg(first)}),
            "instance:True interface:True same:True object:First enabled:False domain:True");

  Runtime::GcHandle unhosted = Runtime::GcHandle::Strong(game.Type("Hosted").Instantiate());
  EXPECT_EQ(game.Text("Adaptors", "Describe", {Arg(unhosted)}), "none") << "no adaptor hosts it";
  // Destroying the scene object takes its adaptor with it, while the handle keeps the managed
  // object alive, so it can still be asked about.
  Engine::Object::DestroyNow(Engine::SceneObject::Find("Second"));
  EXPECT_EQ(game.Text("Adaptors", "Describe", {Arg(second)}), "none") << "its adaptor is gone";
}

TEST_F(Services, TheMessageBoxShowsItsSceneObjectUntilDisposed) {
  // The handle keeps the managed dialog alive through CloseAll and Dispose, so one object is asked
  // three times: shown, then hidden, then without a scene object.
  Runtime::GcHandle box = Runtime::GcHandle::Strong(game.Call("Dialogs", "Show", {"提示"}));
  EXPECT_EQ(game.Text("Dialogs", "SceneObjectOf", {Arg(box)}), "提示:True");
  Kavra::Core::MessageBox::CloseAll();
  EXPECT_EQ(game.Text("Dialogs", "SceneObjectOf", {Arg(box)}), "提示:False")
      << "a closed dialog keeps its hidden object";
  Kavra::Core::MessageBox::Dispose();
  EXPECT_EQ(game.Text("Dialogs", "SceneObjectOf", {Arg(box)}), "null");
}

}  // namespace
}  // namespace KavraTest
