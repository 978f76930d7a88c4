/*
 * Tests scene objects as a tree: parenting and transforms, sibling order, activation, lookups,
 * weak references, cloning and destruction. A test builds a small hierarchy, changes it and reads
 * it back from several sides, for example from parent and child or from the scene's root list.
 * Recorder components write wake, enable and disable to the shared event log, so the tests of
 * activation and cloning can also check which callbacks ran and in what order. Object::DestroyNow
 * acts at once, while Object::Destroy needs a Step to complete.
 */
#include <gtest/gtest.h>

#include "engine/clone_map.h"
#include "engine/object_ref.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

using SceneObjectTest = EngineTest;

// Compares with a tolerance because positions that pass through a rotation, such as the 90 degrees
// used below, carry rounding errors.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneObjectTest, HierarchyKeepsWorldOrLocalValuesAndSiblingOrder) {
  SceneObject& parent = SceneObject::Create("parent");
  Transform& p = parent.GetTransform();
  // This parent maps a local point by scale, then rotation, then offset: (1, 0, 0) becomes (2, 0,
  // 0), then (0, 2, 0), then (10, 2, 0). The checks below use this chain forwards and backwards.
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalRotation(Quaternion::Euler(0, 0, 90));
  p.SetLocalScale({2, 2, 2});

  SceneObject& a = SceneObject::Create("a");
  a.GetTransform().SetLocalPosition({10, 2, 0});
  a.GetTransform().SetParent(&p);  // keeps world values
  ExpectNear(a.GetTransform().Position(), {10, 2, 0});
  ExpectNear(a.GetTransform().LocalPosition(), {1, 0, 0});
  // To keep a world scale of 1 under a parent scaled by 2, the local scale has to become 0.5.
  ExpectNear(a.GetTransform().LossyScale(), {1, 1, 1});

  SceneObject& b = SceneObject::Create("b");
  b.GetTransform().SetLocalPosition({1, 0, 0});
  b.GetTransform().SetParent(&p, false);  // keeps local values
  ExpectNear(b.GetTransform().Position(), {10, 2, 0});
  ExpectNear(p.TransformPoint({1, 0, 0}), {10, 2, 0});
  ExpectNear(p.InverseTransformPoint({10, 2, 0}), {1, 0, 0});
  ExpectNear(p.LocalToWorldMatrix().MultiplyPoint3x4({1, 0, 0}), {10, 2, 0});

  SceneObject& c = SceneObject::Create("c");
  c.GetTransform().SetParent(&p);
  ASSERT_EQ(p.ChildCount(), 3u);
  // The children go from a, b, c to c, a, b here, and to c, b, a once a is made the last.
  c.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(&p.GetChild(0), &c.GetTransform());
  EXPECT_EQ(a.GetTransform().SiblingIndex(), 1u);
  a.GetTransform().SetAsLastSibling();
  EXPECT_EQ(&p.GetChild(2), &a.GetTransform());
  EXPECT_EQ(&a.GetTransform().Root(), &p);
  EXPECT_EQ(p.Find("b"), &b.GetTransform());

  // Roots are siblings too, in the scene's order.
  Scene scene = SceneManager::Get().ActiveScene();
  EXPECT_EQ(scene.GetRootObjects(), (std::vector<SceneObject*>{&parent}));
  c.GetTransform().SetParent(nullptr);
  EXPECT_EQ(scene.GetRootObjects(), (std::vector<SceneObject*>{&parent, &c}));
  c.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(scene.GetRootObjects(), (std::vector<SceneObject*>{&c, &parent}));
}

// Removed roots leave gaps that are closed up later: order, positions and moves must read through them, and a
// walk must see every root left when its visits destroy others.
TEST_F(SceneObjectTest, RootOrderSurvivesManyRemovals) {
  // One removal pattern over 100 roots, told by creation index. In order, the patterns leave 50,
  // 50, 1 and 96 roots, so the gaps fall at the front, between neighbours, nearly everywhere and
  // in a few places.
  struct Case {
    const char* name;
    bool (*removed)(int index);
  };
  const Case cases[] = {
      {"the first half", [](int i) { return i < 50; }},
      {"every other one", [](int i) { return i % 2 == 1; }},
      {"all but the last", [](int i) { return i != 99; }},
      {"a few", [](int i) { return i % 30 == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = SceneManager::Get().ActiveScene();
    // The walk at the end of the previous case leaves two roots behind; they must go so that
    // sibling indexes start at 0 again.
    for (SceneObject* o : scene.GetRootObjects()) Object::DestroyNow(o);
    std::vector<SceneObject*> all, kept;
    for (int i = 0; i < 100; ++i) all.push_back(&SceneObject::Create("root" + std::to_string(i)));
    for (int i = 0; i < 100; ++i) {
      if (c.removed(i))
        Object::DestroyNow(all[static_cast<size_t>(i)]);
      else
        kept.push_back(all[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(scene.GetRootObjects(), kept);
    ASSERT_EQ(scene.RootCount(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->GetTransform().SiblingIndex(), i);
    EXPECT_EQ(SceneObject::Find(kept.back()->Name()), kept.back());
    EXPECT_EQ(scene.FindRoot(kept.back()->Name()), kept.back());
    // Finds the first removed index: 0, 1, 0 and 7 for the four patterns. The loop ends because
    // each pattern removes some root.
    int gone = 0;
    while (!c.removed(gone)) ++gone;
    EXPECT_EQ(scene.FindRoot("root" + std::to_string(gone)), nullptr) << "a removed root's slot is passed over";

    SceneObject& added = SceneObject::Create("added");
    kept.push_back(&added);
    EXPECT_EQ(scene.GetRootObjects(), kept);
    // From here kept is changed by hand in step with the scene, as the expected order: added goes
    // from the end to the front, then the rotate moves it back to the end.
    added.GetTransform().SetSiblingIndex(0);
    kept.pop_back();
    kept.insert(kept.begin(), &added);
    EXPECT_EQ(scene.GetRootObjects(), kept);
    kept.front()->GetTransform().SetAsLastSibling();
    std::rotate(kept.begin(), kept.begin() + 1, kept.end());
    EXPECT_EQ(scene.GetRootObjects(), kept);

    // A walk whose visit of the first root destroys all the others but the last.
    std::vector<SceneObject*> visited;
    // Returning true lets the walk go on. The first visit destroys indexes 1 to size - 2, so the
    // walk has to get from the first root to the last across slots emptied while it runs. If kept
    // holds just two roots, nothing is destroyed and both are visited.
    SceneObject::VisitLoaded(true, [&](SceneObject& o) {
      visited.push_back(&o);
      if (&o == kept.front())
        for (size_t i = 1; i + 1 < kept.size(); ++i) Object::DestroyNow(kept[i]);
      return true;
    });
    EXPECT_EQ(visited, (std::vector<SceneObject*>{kept.front(), kept.back()}));
    EXPECT_EQ(scene.GetRootObjects(), (std::vector<SceneObject*>{kept.front(), kept.back()}));
  }
}

TEST_F(SceneObjectTest, ParentingIntoItsOwnSubtreeIsRefused) {
  SceneObject& top = SceneObject::Create("top");
  SceneObject& mid = SceneObject::Create("mid");
  mid.GetTransform().SetParent(&top.GetTransform());
  // This call and the next would close a loop in the parent chain, which a walk up to the root
  // could not leave. Each is refused with one logged error, and the tree stays as it was.
  top.GetTransform().SetParent(&mid.GetTransform());
  top.GetTransform().SetParent(&top.GetTransform());
  EXPECT_EQ(top.GetTransform().Parent(), nullptr);
  EXPECT_EQ(mid.GetTransform().Parent(), &top.GetTransform());
  EXPECT_EQ(CountLogged(LogType::Error), 2u);
}

TEST_F(SceneObjectTest, ActiveInHierarchyFollowsAncestorsAndDrivesCallbacks) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child");
  SceneObject& grandchild = SceneObject::Create("grandchild");
  child.GetTransform().SetParent(&root.GetTransform());
  grandchild.GetTransform().SetParent(&child.GetTransform());
  // With the root inactive first, the recorders are added to objects that are not active in the
  // hierarchy, so their wake is put off until the root is activated.
  root.SetActive(false);
  child.AddComponent<Recorder>("child");
  grandchild.AddComponent<Recorder>("grandchild");
  EXPECT_FALSE(grandchild.ActiveInHierarchy());
  EXPECT_TRUE(grandchild.ActiveSelf());
  EXPECT_TRUE(Events().empty());

  root.SetActive(true);
  EXPECT_TRUE(grandchild.ActiveInHierarchy());
  EXPECT_EQ(Events(), (std::vector<std::string>{"child.wake", "child.enable", "grandchild.wake", "grandchild.enable"}));

  Events().clear();
  child.SetActive(false);
  EXPECT_TRUE(root.ActiveInHierarchy());
  EXPECT_FALSE(grandchild.ActiveInHierarchy());
  EXPECT_EQ(Events(), (std::vector<std::string>{"child.disable", "grandchild.disable"}));

  // Moving an object under an inactive parent deactivates it; moving it out activates it again.
  Events().clear();
  grandchild.GetTransform().SetParent(nullptr);
  EXPECT_TRUE(grandchild.ActiveInHierarchy());
  // Just enable comes: the wake ran at the first activation and is not repeated.
  EXPECT_EQ(Events(), (std::vector<std::string>{"grandchild.enable"}));
}

TEST_F(SceneObjectTest, ComponentLookupsKeepAttachAndPreOrder) {
  class Marker : public Component {
   public:
    explicit Marker(int id = 0) : id(id) {}
    int id;
  };
  SceneObject& root = SceneObject::Create("root");
  SceneObject& a = SceneObject::Create("a");
  SceneObject& a1 = SceneObject::Create("a1");
  SceneObject& b = SceneObject::Create("b");
  a.GetTransform().SetParent(&root.GetTransform());
  a1.GetTransform().SetParent(&a.GetTransform());
  b.GetTransform().SetParent(&root.GetTransform());
  root.AddComponent<Marker>(1);
  root.AddComponent<Marker>(2);
  a.AddComponent<Marker>(3);
  a1.AddComponent<Marker>(4);
  b.AddComponent<Marker>(5);
  // Hides 3 and also 4, since a1 is still active itself but has an inactive parent. Lookups
  // without the true argument therefore give 1, 2, 5.
  a.SetActive(false);

  auto ids = [](const std::vector<Marker*>& markers) {
    std::vector<int> out;
    for (auto* m : markers) out.push_back(m->id);
    return out;
  };
  EXPECT_EQ(ids(root.GetComponents<Marker>()), (std::vector<int>{1, 2}));
  EXPECT_EQ(root.GetComponent<Marker>()->id, 1);
  EXPECT_EQ(ids(root.GetComponentsInChildren<Marker>()), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(ids(root.GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5}));
  // The search upwards begins at the object itself, so a1 finds its own marker 4 before the 3 of
  // its parent.
  EXPECT_EQ(a1.GetComponentInParent<Marker>(true)->id, 4);
  EXPECT_EQ(b.GetComponentInParent<Transform>(), &b.GetTransform());
  EXPECT_EQ(ids(SceneObject::FindComponents<Marker>()), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(ids(SceneObject::FindComponents<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(root.ComponentAt(0).TypeName(), "Transform");
  EXPECT_EQ(root.GetComponent("Transform"), &root.GetTransform());
}

TEST_F(SceneObjectTest, FindLooksAtActiveObjectsByNameOrPath) {
  SceneObject& ui = SceneObject::Create("UI");
  SceneObject& panel = SceneObject::Create("Panel");
  SceneObject& button = SceneObject::Create("Button");
  panel.GetTransform().SetParent(&ui.GetTransform());
  button.GetTransform().SetParent(&panel.GetTransform());
  // A bare name is matched below the roots too, while a name with slashes is followed from a root
  // down; a leading slash is accepted and changes nothing.
  EXPECT_EQ(SceneObject::Find("Button"), &button);
  EXPECT_EQ(SceneObject::Find("UI/Panel/Button"), &button);
  EXPECT_EQ(SceneObject::Find("/UI/Panel"), &panel);
  EXPECT_EQ(SceneObject::Find("Panel/Button"), nullptr) << "a path starts at a root";
  panel.SetActive(false);
  EXPECT_EQ(SceneObject::Find("Button"), nullptr);
  EXPECT_EQ(ui.GetTransform().Find("Panel/Button"), &button.GetTransform()) << "child lookup sees inactive ones";
  SceneObject& detached = SceneObject::CreateDetached("Template");
  EXPECT_FALSE(detached.ActiveInHierarchy());
  EXPECT_EQ(SceneObject::Find("Template"), nullptr);
}

TEST_F(SceneObjectTest, WeakReferencesResolveToNullOnceDestroyed) {
  SceneObject& o = SceneObject::Create("o");
  auto& r = o.AddComponent<Recorder>();
  ObjectRef<SceneObject> objectRef(o);
  ObjectRef<Recorder> recorderRef(r);
  ObjectRef<Component> baseRef = recorderRef;
  EXPECT_EQ(objectRef.Get(), &o);
  EXPECT_EQ(baseRef.Get(), &r);
  // FromId has to check the type as well as the id: the recorder's id gives nothing as a
  // SceneObject but works as a Recorder.
  EXPECT_EQ(ObjectRef<SceneObject>::FromId(r.Id()).Get(), nullptr) << "an id of another type resolves to none";
  EXPECT_EQ(ObjectRef<Recorder>::FromId(r.Id()).Get(), &r);
  Object::Destroy(&o);
  EXPECT_TRUE(objectRef) << "still alive until the frame ends";
  Step();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_FALSE(baseRef);
  // A new object may take the slot; the old id still names nothing.
  SceneObject& next = SceneObject::Create("next");
  EXPECT_NE(next.Id(), objectRef.Id());
  EXPECT_FALSE(objectRef);
}

TEST_F(SceneObjectTest, IdsFromBeforeAResetNeverResolveAfterIt) {
  // Both objects are the first created in their engine, so an id built from the slot alone could
  // repeat. The count of 1 at the end shows that the reset also removed the old object.
  ObjectRef<SceneObject> before(SceneObject::Create("before"));
  EngineState::Reset();
  SceneObject::Create("after");
  EXPECT_FALSE(before);
  EXPECT_EQ(EngineState::Get().SceneObjectCount(), 1u);
}

// A component with settings and a reference into its hierarchy, to check what clones copy.
class Linked : public Clonable<Linked> {
 public:
  int value = 0;
  ObjectRef<SceneObject> target;
  ObjectRef<SceneObject> outside;
  bool woke = false;
  // Runs on the copy, whose references still name the originals at first. Map gives the
  // counterpart of an object inside the cloned hierarchy and returns other references unchanged,
  // so it can be applied to a reference without asking where it points.
  void RemapReferences(const CloneMap& map) override {
    target = map.Map(target);
    outside = map.Map(outside);
  }

 protected:
  void OnWake() override { woke = true; }
};

// Derives straight from Component instead of Clonable, so Clone leaves it out of the copy and logs
// a message.
class NotClonable : public Component {};

TEST_F(SceneObjectTest, CloneCopiesTheHierarchyRemapsReferencesAndWakesCopies) {
  SceneObject& elsewhere = SceneObject::Create("elsewhere");
  SceneObject& original = SceneObject::Create("original");
  original.GetTransform().SetLocalPosition({1, 2, 3});
  original.SetLayer(5);
  SceneObject& child = SceneObject::Create("child");
  child.GetTransform().SetParent(&original.GetTransform(), false);
  // With the parent at (1, 2, 3) this puts the child at (1, 3, 3) in the world, which its copy
  // must reproduce.
  child.GetTransform().SetLocalPosition({0, 1, 0});
  SceneObject& hidden = SceneObject::Create("hidden");
  hidden.GetTransform().SetParent(&original.GetTransform(), false);
  hidden.SetActive(false);
  auto& link = original.AddComponent<Linked>();
  link.value = 7;
  link.target = child;
  link.outside = elsewhere;
  original.AddComponent<NotClonable>();
  child.AddComponent<Recorder>("child");
  hidden.AddComponent<Recorder>("hidden");
  Events().clear();

  // Cloning a component copies the whole object that owns it, children included, and returns the
  // matching component of the copy.
  Linked& copyLink = SceneObject::Clone(link);
  SceneObject& copy = copyLink.Owner();
  EXPECT_NE(&copy, &original);
  EXPECT_EQ(copy.Name(), "original(Clone)");
  EXPECT_EQ(copy.Layer(), 5);
  ExpectNear(copy.GetTransform().Position(), {1, 2, 3});
  ASSERT_EQ(copy.GetTransform().ChildCount(), 2u);
  SceneObject& childCopy = copy.GetTransform().GetChild(0).Owner();
  EXPECT_EQ(childCopy.Name(), "child");
  ExpectNear(childCopy.GetTransform().Position(), {1, 3, 3});
  EXPECT_FALSE(copy.GetTransform().GetChild(1).Owner().ActiveSelf());

  EXPECT_EQ(copyLink.value, 7);
  EXPECT_TRUE(copyLink.woke);
  EXPECT_EQ(copyLink.target.Get(), &childCopy) << "a reference inside the hierarchy points at the copy";
  EXPECT_EQ(copyLink.outside.Get(), &elsewhere) << "a reference outside stays";
  EXPECT_EQ(copy.GetComponent<NotClonable>(), nullptr);
  EXPECT_TRUE(Logged("cannot be cloned"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"child.wake", "child.enable"})) << "the inactive copy stays asleep";
  EXPECT_EQ(childCopy.GetComponent<Recorder>()->tag, "child");
}

TEST_F(SceneObjectTest, CloneUnderAParentOrAtAPlace) {
  SceneObject& original = SceneObject::Create("o");
  original.GetTransform().SetLocalPosition({1, 0, 0});
  SceneObject& parent = SceneObject::Create("parent");
  parent.GetTransform().SetLocalPosition({0, 10, 0});

  // Without the third argument Clone keeps local values, the opposite of SetParent's default:
  // local (1, 0, 0) under a parent at (0, 10, 0) lands at (1, 10, 0). With true the world position
  // stays (1, 0, 0).
  SceneObject& local = SceneObject::Clone(original, &parent.GetTransform());
  ExpectNear(local.GetTransform().LocalPosition(), {1, 0, 0});
  ExpectNear(local.GetTransform().Position(), {1, 10, 0});

  SceneObject& world = SceneObject::Clone(original, &parent.GetTransform(), true);
  ExpectNear(world.GetTransform().Position(), {1, 0, 0});

  SceneObject& placed = SceneObject::Clone(original, Vector3{5, 5, 5}, Quaternion::Euler(0, 90, 0));
  ExpectNear(placed.GetTransform().Position(), {5, 5, 5});
  EXPECT_EQ(placed.GetTransform().Rotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(placed.GetScene(), SceneManager::Get().ActiveScene());

  // A detached template: its clones land in the scene and wake there.
  SceneObject& prefab = SceneObject::CreateDetached("prefab");
  prefab.AddComponent<Recorder>("prefab");
  EXPECT_TRUE(Events().empty());
  SceneObject& instance = SceneObject::Clone(prefab);
  EXPECT_TRUE(instance.ActiveInHierarchy());
  EXPECT_EQ(Events(), (std::vector<std::string>{"prefab.wake", "prefab.enable"}));
}

TEST_F(SceneObjectTest, ADerivedTransformReplacesTheTransform) {
  // The second Clonable argument is the base to derive from; being a Transform is what makes
  // AddComponent replace the object's transform instead of adding another component.
  class Boxed : public Clonable<Boxed, Transform> {
   public:
    float width = 0;
  };
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& o = SceneObject::Create("o");
  SceneObject& child = SceneObject::Create("child");
  o.GetTransform().SetParent(&parent.GetTransform());
  child.GetTransform().SetParent(&o.GetTransform());
  o.GetTransform().SetLocalPosition({3, 0, 0});
  // The new component takes over the old transform's place: component 0, the parent's child list,
  // the child's parent pointer and the local position. A Transform reference fetched from o before
  // this line no longer names its transform.
  Boxed& boxed = o.AddComponent<Boxed>();
  boxed.width = 4;
  EXPECT_EQ(&o.GetTransform(), &boxed);
  EXPECT_EQ(&o.ComponentAt(0), &boxed);
  EXPECT_EQ(boxed.Parent(), &parent.GetTransform());
  EXPECT_EQ(&parent.GetTransform().GetChild(0), &boxed);
  EXPECT_EQ(child.GetTransform().Parent(), &boxed);
  ExpectNear(boxed.LocalPosition(), {3, 0, 0});

  SceneObject& copy = SceneObject::Clone(o);
  // GetTransform returns the base type, so the cast proves that the clone got a Boxed and not a
  // plain Transform. The width is read through the result, hence the assert.
  auto* copied = dynamic_cast<Boxed*>(&copy.GetTransform());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->width, 4);
  EXPECT_EQ(copied->ChildCount(), 1u);
}

TEST_F(SceneObjectTest, AddingToAnObjectBeingDestroyedThrows) {
  class AddsOnDestroy : public Component {
   public:
    bool threw = false;

   protected:
    void OnDestroyed() override {
      // Catches inside the callback, so the exception does not leave it, and notes in threw
      // whether it had the expected type.
      try {
        Owner().AddComponent<Recorder>();
      } catch (const Exception& e) {
        threw = e.Type() == "System.InvalidOperationException";
      }
    }
  };
  SceneObject& o = SceneObject::Create("o");
  auto& adder = o.AddComponent<AddsOnDestroy>();
  Object::DestroyNow(&o);
  EXPECT_TRUE(adder.threw);
}

}  // namespace
}  // namespace Engine::Testing
