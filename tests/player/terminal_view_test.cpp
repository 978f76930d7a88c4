// The player's terminal view: the download bar and the dialogs answered through their buttons.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "content/message_box.h"
#include "engine/engine_state.h"
#include "player/terminal_view.h"

namespace Player {
namespace {

using Kavra::Core::MessageBox;

// Records each output call as one tagged string, so a test can check order as well as text. The
// lambdas capture this, so the object must stay in place and outlive the view using them.
struct Recorded {
  std::vector<std::string> out;  // "line …", "live …", "end"
  ViewOutput Output(bool redraws) {
    ViewOutput o;
    o.line = [this](std::string_view l) { out.push_back("line " + std::string(l)); };
    o.live = [this](std::string_view l) { out.push_back("live " + std::string(l)); };
    o.endLive = [this] { out.push_back("end"); };
    o.redraws = redraws;
    return o;
  }
};

TEST(TerminalView, DrawsTheDownloadAsALiveBarAndStatusAsLines) {
  Recorded r;
  TerminalView view(r.Output(true), DialogAnswer::First);
  view.OnVersion("资源版本号: v1.0.0res301");
  view.OnMessage("解压资源...1.00KB/s, 进度：25%");
  // The progress message printed nothing itself; it appears beside the bar drawn here.
  view.OnProgress(0.25f);
  view.OnMessage("解压资源...1.00KB/s, 进度：50%");
  view.OnProgress(0.5f);
  view.OnProgress(1);
  view.OnMessage("下载完成");
  // The bar has 20 cells, so 0.25 fills 5 and 0.5 fills 10. The bar at 1 still carries the 50%
  // text, as no newer message came before it.
  EXPECT_EQ(r.out,
            (std::vector<std::string>{
                "line 资源版本号: v1.0.0res301", "live [#####---------------]  25%  解压资源...1.00KB/s, 进度：25%",
                "live [##########----------]  50%  解压资源...1.00KB/s, 进度：50%",
                "live [####################] 100%  解压资源...1.00KB/s, 进度：50%", "end", "line 下载完成"}));
}

TEST(TerminalView, WithoutRedrawsWritesTheBarOncePerTenth) {
  Recorded r;
  TerminalView view(r.Output(false), DialogAnswer::First);
  // Three values fall in the first tenth and two in the second, and each group gives one bar; 0.5
  // and 1.0 give one each, four in all. At 0.11 two of the 20 cells are filled.
  for (float p : {0.0f, 0.01f, 0.05f, 0.11f, 0.12f, 0.5f, 1.0f}) {
    view.OnMessage("解压资源中...进度：x%");
    view.OnProgress(p);
  }
  view.OnMessage("解压完毕");
  std::vector<std::string> bars;
  // Cuts each bar line after its bracket, leaving percentage and text out of the comparison.
  for (const auto& o : r.out) bars.push_back(o.starts_with("line [") ? o.substr(0, o.find(']') + 1) : o);
  EXPECT_EQ(bars, (std::vector<std::string>{"line [--------------------]", "line [##------------------]",
                                            "line [##########----------]", "line [####################]", "end",
                                            "line 解压完毕"}));
}

class DialogView : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    // The dialogs are reached through static calls, so one left over from another test has to be
    // cleared first.
    MessageBox::Dispose();
  }
  void TearDown() override {
    MessageBox::Dispose();
    Engine::EngineState::Reset();
  }
};

TEST_F(DialogView, AnswersEachDialogByPressingTheChosenButton) {
  struct Case {
    DialogAnswer answer;
    std::optional<std::string> keys;  // none: not interactive
    MessageBox::EventId expected;
  };
  const std::vector<Case> cases = {
      {DialogAnswer::First, std::nullopt, MessageBox::EventId::Ok},
      {DialogAnswer::Ok, std::nullopt, MessageBox::EventId::Ok},
      {DialogAnswer::No, std::nullopt, MessageBox::EventId::No},
      {DialogAnswer::No, std::string("x2"), MessageBox::EventId::No},  // an unknown key is skipped
      {DialogAnswer::No, std::string("\n"), MessageBox::EventId::Ok},  // the key wins over --answer
      {DialogAnswer::First, std::string("n"), MessageBox::EventId::No},
      {DialogAnswer::No, std::string(""), MessageBox::EventId::No},  // input closed: as without a terminal
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    Recorded r;
    std::deque<char> keys;
    std::function<int()> read;
    if (c.keys) {
      keys.assign(c.keys->begin(), c.keys->end());
      read = [&keys]() -> int {
        // Here -1 stands for closed input, where the view falls back to the configured answer.
        if (keys.empty()) return -1;
        char k = keys.front();
        keys.pop_front();
        return k;
      };
    }
    TerminalView view(r.Output(false), c.answer, read);
    auto box = MessageBox::Show("提示", "发现1个资源有更新", "下载", "退出");
    std::vector<MessageBox::EventId> answers;
    // Has to be set before Poll, which writes the dialog, presses the button and so runs this
    // callback before returning.
    box->onComplete = [&](MessageBox::EventId id) { answers.push_back(id); };
    view.Poll();
    EXPECT_EQ(answers, std::vector<MessageBox::EventId>{c.expected});
    EXPECT_FALSE(box->Visible());
    // An assertion, as the lines below index into out.
    ASSERT_GE(r.out.size(), 3u);
    EXPECT_EQ(r.out[0], "line [提示] 发现1个资源有更新");
    EXPECT_EQ(r.out[1], "line   [1] 下载    [2] 退出");
    EXPECT_EQ(r.out.back(), std::string("line   > ") + (c.expected == MessageBox::EventId::Ok ? "下载" : "退出"));
    view.Poll();  // answered: nothing more
    EXPECT_EQ(answers.size(), 1u);
    // Clears this box so that the next row starts with none.
    MessageBox::Dispose();
  }
}

}  // namespace
}  // namespace Player
