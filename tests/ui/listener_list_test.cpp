/*
 * Pins down what a listener list does when it is changed, re-entered or interrupted by an
 * exception while it is calling its listeners. Each test registers small lambdas that record their
 * calls, then compares the record with the expected order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/listener_list.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

using ListenerListTest = UiTest;

TEST_F(ListenerListTest, InvokesInOrderAddedAndRemovesById) {
  ListenerList<int> list;
  std::vector<std::string> calls;
  list.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
  const ListenerId b = list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  list.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });
  list.Invoke(1);
  EXPECT_TRUE(list.Remove(b));
  EXPECT_FALSE(list.Remove(b)) << "an id removes once";
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
  EXPECT_EQ(list.Count(), 2u);
}

TEST_F(ListenerListTest, ChangesDuringAnInvocation) {
  ListenerList<> list;
  std::vector<std::string> calls;
  // Captured by reference, because the first listener is registered before either id is known.
  // Both are filled in by the time Invoke runs.
  ListenerId second = 0, self = 0;
  // The first removes the second before its turn, adds a new one, and removes itself while running.
  self = list.Add([&] {
    calls.push_back("first");
    list.Remove(second);
    list.Add([&] { calls.push_back("added"); });
    list.Remove(self);
  });
  second = list.Add([&] { calls.push_back("second"); });
  list.Add([&] { calls.push_back("third"); });
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}))
      << "removed before its turn: skipped; added: next time";
  calls.clear();
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

TEST_F(ListenerListTest, ReentrantInvokeAndRemoveAllInsideAListener) {
  ListenerList<int> list;
  std::vector<int> calls;
  list.Add([&](int depth) {
    calls.push_back(depth);
    if (depth == 0) list.Invoke(1);
  });
  list.Add([&](int depth) {
    calls.push_back(10 + depth);
    if (depth == 0) list.RemoveAll();
  });
  list.Invoke(0);
  // The outer call runs the first listener, which records 0 and starts the inner call; that
  // records 1 and 11 to its end. Only then does the outer call reach the second listener, which
  // records 10 and empties the list.
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 11, 10}));
  EXPECT_EQ(list.Count(), 0u);
  list.Invoke(0);
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(ListenerListTest, AThrowingListenerIsLoggedAndTheRestRun) {
  ListenerList<> list;
  int ran = 0;
  list.Add([] { throw std::runtime_error("listener broke"); });
  list.Add([&] { ++ran; });
  // The exception must not leave Invoke, otherwise the second listener would be skipped and the
  // test itself would fail.
  list.Invoke();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(Logged("listener broke"));
}

TEST_F(ListenerListTest, ACopyStartsEmpty) {
  ListenerList<> list;
  list.Add([] {});
  ListenerList<> copy(list);
  // Listeners stay with the list they were added to, so copying neither shares them nor takes them
  // from the source.
  EXPECT_EQ(copy.Count(), 0u);
  EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
}  // namespace Engine::UI::Testing
