/*
 * Tests web requests at three levels: URL classification and status text with no transfer,
 * delivery rules on a scripted backend, and real local files, loopback HTTP and TLS. A request is
 * started with Get, moves on in the background or by scripted frames, and runs its callbacks only
 * while DeliverCompletions pumps. The blocking forms return a result without that pump. Request
 * and backend state is shared by the whole process, so the fixtures either install a scoped
 * backend or call Reset before and after each test. The HTTP tests hold responses at named gates,
 * which lets them check a transfer while it is known to be unfinished.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/test_web_backend.h"
#include "engine/web_request.h"
#include "engine/web_url.h"
#include "loopback_http_server.h"

// Handed to posix_spawnp below, so that the child process inherits this process's environment.
extern char** environ;

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Testing::LoopbackHttpServer;
using Route = LoopbackHttpServer::Route;

// Also bounds the blocking calls and the gate waits, so a transfer that hangs becomes a test
// failure and not a stuck run.
constexpr double kDeadlineSeconds = 10;

// Builds the string from an iterator range, so zero bytes inside a body are kept and do not end
// it.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Pumps completions until `done` holds, waiting for transfers between pumps; fails the test with `what`
// after kDeadlineSeconds.
bool PumpUntil(const std::function<bool()>& done, const std::string& what) {
  // The steady clock does not jump when the wall clock is set, so the limit stays a true elapsed
  // time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
  for (;;) {
    // Each round pumps first, then tests `done`, then the deadline. A condition met by the last
    // pump therefore still counts, even if the time ran out meanwhile.
    WebRequests::DeliverCompletions();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "gave up after " << kDeadlineSeconds << " s waiting for " << what;
      return false;
    }
    // The wait is kept short so that `done` and the deadline are looked at often, while the loop
    // still does not spin.
    WebRequests::WaitForCompletion(0.005);
  }
}

// The process id keeps parallel test runs apart and the counter keeps calls within one run apart:
// in process 4321 the first call for "fake" gives kavra-web-fake-4321-0, and a later one ends in a
// higher number.
fs::path FreshFolder(const std::string& name) {
  static int counter = 0;
  fs::path folder = fs::temp_directory_path() /
                    ("kavra-web-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so a folder left by an earlier run may have the same name; it is
  // emptied before use.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Binary mode prevents newline translation. The stream is a temporary, so the file is flushed and
// closed before the function returns. The parent folder must already exist.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The same seed gives the same bytes on every run, so a failure can be repeated. Each byte is the
// low eight bits of one generator value, and zero bytes can occur.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// --- Pieces without a transfer --------------------------------------------------------------------------

TEST(WebUrlTest, ClassifiesSchemesAndPaths) {
  struct Case {
    const char* url;
    WebUrlKind kind;
    const char* localPath;
  } cases[] = {
      {"http://127.0.0.1:8000/Main/VersionLogs.txt", WebUrlKind::Network, ""},
      {"HTTPS://host/x", WebUrlKind::Network, ""},
      {"file:///data/Main/FileLogs.txt", WebUrlKind::LocalFile, "/data/Main/FileLogs.txt"},
      {"file:///data/my folder/包.ab", WebUrlKind::LocalFile, "/data/my folder/包.ab"},
      {"file://localhost/data/x", WebUrlKind::LocalFile, "/data/x"},
      {"FILE:///x", WebUrlKind::LocalFile, "/x"},
      {"/shipped/Main/VersionLogs.txt", WebUrlKind::LocalFile, "/shipped/Main/VersionLogs.txt"},
      {"relative/dir/a.txt", WebUrlKind::LocalFile, "relative/dir/a.txt"},
      {"/odd/a://b", WebUrlKind::LocalFile, "/odd/a://b"},
      {"ftp://host/x", WebUrlKind::Refused, ""},
      {"file://", WebUrlKind::Refused, ""},
      {"", WebUrlKind::Refused, ""},
  };
  for (const Case& c : cases) {
    WebUrlTarget target = ClassifyWebUrl(c.url);
    EXPECT_EQ(target.kind, c.kind) << c.url;
    EXPECT_EQ(target.localPath, c.localPath) << c.url;
    // The error text is set exactly when the URL is refused, so a caller may test either one.
    EXPECT_EQ(target.error.empty(), c.kind != WebUrlKind::Refused) << c.url;
  }
  // %20 and %2F decode to a space and a slash. "%zz" has no hex digits and "%4" is cut short, so
  // both stay as they were written.
  EXPECT_EQ(PercentDecode("a%20b%2Fc%zz%4"), "a b/c%zz%4");
}

TEST(WebResultTest, HttpStatusErrorText) {
  // A code with a known reason phrase gets it appended. 599 has none, so its text ends right after
  // the number, with no trailing space.
  EXPECT_EQ(HttpStatusError(404), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(HttpStatusError(500), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(HttpStatusError(599), "HTTP/1.1 599");
}

// --- Delivery rules, on the scripted backend ------------------------------------------------------------

class WebRequestScriptedTest : public ::testing::Test {
 protected:
  // Must be declared before scope_, because members are initialised in declaration order and
  // scope_ is built from this pointer. The tests keep using it to script responses while it is
  // installed.
  std::shared_ptr<TestWebBackend> fake_ = std::make_shared<TestWebBackend>();
  ScopedWebBackend scope_{fake_};
};

TEST_F(WebRequestScriptedTest, CompletesOnlyInThePumpAfterItsFrames) {
  // frames → the pump that delivers it (a completion never arrives inside the starting call).
  const std::pair<int, int> cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}};
  for (auto [frames, expectedPump] : cases) {
    // Scripting the same URL again replaces the earlier answer, so each case runs with its own
    // frame count.
    fake_->SetBody("http://s/a", "body", frames);
    int calls = 0;
    auto request = WebRequests::Get("http://s/a");
    request->OnCompleted([&](WebRequest& done) {
      ++calls;
      EXPECT_EQ(done.Text(), "body");
    });
    // Even with 0 or -3 frames nothing is delivered by the call that starts the request; both
    // cases complete in pump 1.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(request->IsDone());
    int pump = 0;
    // The limit of ten pumps ends the loop if a completion never comes. With 3 frames, pumps 1 and
    // 2 leave `calls` at 0 and the third raises it, so `pump` stops at 3.
    while (calls == 0 && pump < 10) {
      ++pump;
      WebRequests::DeliverCompletions();
    }
    EXPECT_EQ(pump, expectedPump) << "frames " << frames;
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsDelivered());
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Progress(), 1.0f);
    WebRequests::DeliverCompletions();
    EXPECT_EQ(calls, 1) << "a completion is delivered once";
  }
  // Four cases, one GET each: the backend's count is kept across repeated scripting of a URL.
  EXPECT_EQ(fake_->GetCount("http://s/a"), 4);
  EXPECT_EQ(WebRequests::Pending(), 0u);
}

TEST_F(WebRequestScriptedTest, UnscriptedUrlsFailLikeAMissingFile) {
  auto request = WebRequests::Get("http://s/none");
  // A URL with no script still goes through the normal path: its 404 also arrives in the first
  // pump.
  WebRequests::DeliverCompletions();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(request->ResponseCode(), 404);
  fake_->SetError("http://s/err", "Cannot connect to destination host");
  fake_->Set("http://s/500", TestWebResponse::Status(500));
  WebResult failed = WebRequests::GetBlocking("http://s/err");
  EXPECT_EQ(failed.error, "Cannot connect to destination host");
  // Code 0 means that no HTTP answer came at all. That is how a failed connection differs from a
  // 404 or 500, which keep their status.
  EXPECT_EQ(failed.responseCode, 0);
  EXPECT_EQ(WebRequests::GetBlocking("http://s/500").error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(WebRequests::GetBlocking("").error, "Cannot request an empty URL");
}

TEST_F(WebRequestScriptedTest, ProgressMovesOnlyInThePump) {
  TestWebResponse response = TestWebResponse::Body("12345678", 5);
  // One step is used up by each pump. The body has 8 bytes, so 0.25, 0.5 and 0.75 show as 2, 4 and
  // 6 bytes received.
  response.progressSteps = {0.25f, 0.5f, 0.75f};
  fake_->Set("http://s/p", response);
  auto request = WebRequests::Get("http://s/p");
  int progressCalls = 0;
  request->OnProgress([&](WebRequest&) { ++progressCalls; });
  EXPECT_EQ(request->Progress(), 0.0f);
  // Until the first pump the total size is unknown, which is reported as -1.
  EXPECT_EQ(request->BytesExpected(), -1);
  const struct {
    float progress;
    uint64_t received;
    int calls;
  } expected[] = {{0.25f, 2, 1}, {0.5f, 4, 2}, {0.75f, 6, 3}, {0.75f, 6, 3}};
  // The fourth pump has no step left, so the counters stay at 0.75 and 6 bytes, and the progress
  // callback count stays at 3.
  for (const auto& step : expected) {
    WebRequests::DeliverCompletions();
    EXPECT_FLOAT_EQ(request->Progress(), step.progress);
    EXPECT_EQ(request->BytesReceived(), step.received);
    EXPECT_EQ(request->BytesExpected(), 8);
    EXPECT_EQ(progressCalls, step.calls) << "progress callbacks run only when the counters moved";
    EXPECT_FALSE(request->IsDone());
  }
  // This is the fifth pump, matching the 5 frames scripted above, so the request completes and
  // jumps to the full 8 bytes.
  WebRequests::DeliverCompletions();
  EXPECT_TRUE(request->IsDelivered());
  EXPECT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(request->BytesReceived(), 8u);
}

TEST_F(WebRequestScriptedTest, CompletionsArriveInFinishOrderAndChainedStartsWaitAFrame) {
  fake_->SetBody("http://s/slow", "s", 2);
  fake_->SetBody("http://s/fast", "f", 1);
  fake_->SetBody("http://s/next", "n", 1);
  std::vector<std::string> order;
  auto record = [&](WebRequest& done) { order.push_back(std::string(done.Text())); };
  // The returned pointer is dropped at once, yet the callback still runs: a started request is
  // kept alive until it is delivered, whether or not the caller holds it.
  WebRequests::Get("http://s/slow")->OnCompleted(record);
  WebRequests::Get("http://s/fast")->OnCompleted([&](WebRequest& done) {
    record(done);
    // The download chain: each finished transfer starts the next one.
    WebRequests::Get("http://s/next")->OnCompleted(record);
  });
  WebRequests::Get("http://s/fast")->OnCompleted(record);

  // The return value counts the requests delivered. Both "fast" ones finish in this pump, and
  // "next", started by a callback during it, is not among them although it needs only one frame.
  EXPECT_EQ(WebRequests::DeliverCompletions(), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"f", "f"})) << "same frame: start order";
  // "slow" reaches its second frame and "next" its first in the same pump. They are delivered in
  // the order they were started, so "s" comes before "n".
  EXPECT_EQ(WebRequests::DeliverCompletions(), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"f", "f", "s", "n"}));
  EXPECT_EQ(WebRequests::DeliverCompletions(), 0);
}

TEST_F(WebRequestScriptedTest, AbortDisposeAndHeldResponses) {
  // A held response does not complete by frames at all; it waits for Release.
  fake_->Set("http://s/held", TestWebResponse::Body("late", TestWebResponse::kHeld));
  auto aborted = WebRequests::Get("http://s/held");
  auto disposed = WebRequests::Get("http://s/held");
  auto released = WebRequests::Get("http://s/held");
  std::vector<std::string> seen;
  for (auto* request : {&aborted, &disposed, &released})
    (*request)->OnCompleted([&](WebRequest& done) { seen.push_back(done.Error().empty() ? "ok" : done.Error()); });
  for (int i = 0; i < 5; ++i) WebRequests::DeliverCompletions();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(fake_->InFlight(), 3);

  // Abort changes the state immediately but leaves the callback to the pump, so code that calls
  // Abort is never re-entered by its own completion.
  aborted->Abort();
  EXPECT_TRUE(aborted->IsDone()) << "an aborted request is done at once";
  EXPECT_EQ(aborted->Error(), kWebRequestAborted);
  EXPECT_TRUE(seen.empty()) << "but its completion waits for the pump";
  // Dispose goes further than Abort: the body is dropped and the callback never runs, which is why
  // `seen` later has two entries for three requests.
  disposed->Dispose();
  EXPECT_TRUE(disposed->IsDisposed());
  EXPECT_TRUE(disposed->Bytes().empty());
  // The aborted and the disposed request both left the backend at once, so of three only one is in
  // flight, and Release finds just that one.
  EXPECT_EQ(fake_->InFlight(), 1);
  EXPECT_EQ(fake_->Release("http://s/held"), 1);

  WebRequests::DeliverCompletions();
  EXPECT_EQ(seen, (std::vector<std::string>{"Request aborted", "ok"}));
  EXPECT_EQ(released->Text(), "late");
  // The peak is remembered after the requests have ended, so it can be checked last.
  EXPECT_EQ(fake_->MaxInFlight(), 3);
  EXPECT_EQ(WebRequests::Pending(), 0u);
}

TEST_F(WebRequestScriptedTest, BlockingFormsFinishWithoutThePump) {
  // With 50 frames scripted, the blocking call would need 50 pumps if it depended on them. None is
  // run here.
  fake_->SetBody("http://s/b", "blocking", 50);
  WebResult result = WebRequests::GetBlocking("http://s/b");
  EXPECT_EQ(result.Text(), "blocking");
  EXPECT_EQ(WebRequests::Pending(), 0u) << "the blocking form registers nothing";

  auto request = WebRequests::Get("http://s/b");
  int calls = 0;
  request->OnCompleted([&](WebRequest&) { ++calls; });
  // Wait finishes the transfer and makes the body readable, but delivery stays the pump's job, so
  // the completion callback is still owed afterwards.
  EXPECT_TRUE(request->Wait());
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Text(), "blocking");
  EXPECT_EQ(calls, 0) << "waiting runs no callback";
  WebRequests::DeliverCompletions();
  EXPECT_EQ(calls, 1);
  // One GET from GetBlocking and one from Get; Wait continues the request that was started and
  // does not send another.
  EXPECT_EQ(fake_->GetCount("http://s/b"), 2);
}

TEST_F(WebRequestScriptedTest, CallbackRulesInsideThePump) {
  fake_->SetBody("http://s/x", "x");
  // Created before the pump runs, so that it catches what the pump logs about the exception thrown
  // below.
  ScopedLogCapture log;
  auto request = WebRequests::Get("http://s/x");
  std::vector<std::string> calls;
  request->OnCompleted([&](WebRequest&) {
    calls.push_back("throws");
    // DeliverCompletions called from a callback returns 0 and delivers nothing, so callbacks
    // cannot be nested or run out of order.
    EXPECT_EQ(WebRequests::DeliverCompletions(), 0) << "a nested pump does nothing";
    // The exception does not leave the pump. Its text is logged and the request's next callback
    // still runs.
    throw std::runtime_error("callback failed");
  });
  request->OnCompleted([&](WebRequest& done) {
    calls.push_back("second");
    // A callback added while the request is being delivered is not run in the same pass; it waits
    // for the following pump.
    done.OnCompleted([&](WebRequest&) { calls.push_back("late"); });
  });
  WebRequests::DeliverCompletions();
  EXPECT_EQ(calls, (std::vector<std::string>{"throws", "second"}));
  EXPECT_TRUE(log->Contains("callback failed"));
  WebRequests::DeliverCompletions();
  EXPECT_EQ(calls, (std::vector<std::string>{"throws", "second", "late"})) << "added after delivery: next pump";

  // Disposing inside a callback stops the later ones.
  auto other = WebRequests::Get("http://s/x");
  other->OnCompleted([](WebRequest& done) { done.Dispose(); });
  other->OnCompleted([&](WebRequest&) { calls.push_back("after dispose"); });
  WebRequests::DeliverCompletions();
  // "late" is still the last entry, so the second callback was skipped once the first had disposed
  // the request.
  EXPECT_EQ(calls.back(), "late");
}

TEST_F(WebRequestScriptedTest, ResetDropsPendingRequestsWithoutCallbacks) {
  fake_->SetBody("http://s/x", "x", 3);
  bool called = false;
  auto request = WebRequests::Get("http://s/x");
  request->OnCompleted([&](WebRequest&) { called = true; });
  WebRequests::Reset();
  // The scripted backend is installed again after Reset, so the five pumps run against the same
  // object. They are more than the 3 frames the dropped request needed, so a completion still
  // pending would show up.
  WebRequests::SetBackend(fake_);
  for (int i = 0; i < 5; ++i) WebRequests::DeliverCompletions();
  EXPECT_FALSE(called);
  EXPECT_TRUE(request->IsDisposed());
  // Reset also released the transfer in the backend, not just the request's callbacks.
  EXPECT_EQ(fake_->InFlight(), 0);
}

TEST_F(WebRequestScriptedTest, ServesRealLocalFilesWhenAsked) {
  fs::path folder = FreshFolder("fake");
  WriteFile(folder / "a.txt", "on disk");
  std::string bare = (folder / "a.txt").string();
  // The file exists on disk, but until ServeLocalFiles is turned on an unscripted path is a 404
  // like any other.
  EXPECT_EQ(WebRequests::GetBlocking(bare).error, "HTTP/1.1 404 Not Found");
  fake_->ServeLocalFiles(true);
  auto request = WebRequests::Get("file://" + bare);
  WebRequests::DeliverCompletions();
  EXPECT_EQ(request->Text(), "on disk");
  EXPECT_NE(WebRequests::GetBlocking(bare + ".missing").error, "");
  // A scripted answer takes precedence over the real file at the same path.
  fake_->SetBody(bare, "scripted wins");
  EXPECT_EQ(WebRequests::GetBlocking(bare).Text(), "scripted wins");
  EXPECT_EQ(fake_->RequestedUrls(), (std::vector<std::string>{bare, "file://" + bare, bare + ".missing", bare}));
  fs::remove_all(folder);
}

// --- Local files through the engine's backend -----------------------------------------------------------

class WebRequestLocalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebRequests::Reset();
    folder_ = FreshFolder("local");
  }
  void TearDown() override {
    // Requests are dropped before their folder is deleted, so none is left to read a file that is
    // gone.
    WebRequests::Reset();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(WebRequestLocalFileTest, ReadsFileUrlsAndBarePaths) {
  // The odd size does not fall on a block boundary, and the tail begins with a zero byte. Its
  // length must be given, because a string built from the bare literal would stop at that zero.
  const std::string content = RandomBytes(3 * 1024 * 1024 + 7, 1) + std::string("\0tail", 5);
  fs::path file = folder_ / "my folder" / "资源 1.ab";
  fs::create_directories(file.parent_path());
  WriteFile(file, content);
  WriteFile(folder_ / "empty.txt", "");

  // The path goes into the URL unescaped, with its space and non-ASCII name, and the file is still
  // found.
  auto byUrl = WebRequests::Get("file://" + file.string());
  auto byPath = WebRequests::Get(file.string());
  ASSERT_TRUE(PumpUntil([&] { return byUrl->IsDelivered() && byPath->IsDelivered(); }, "two local reads"));
  for (auto* request : {&byUrl, &byPath}) {
    EXPECT_EQ((*request)->Error(), "");
    // A local read has no HTTP status, so success shows as an empty error together with code 0.
    EXPECT_EQ((*request)->ResponseCode(), 0);
    // Compared inside EXPECT_TRUE, so a mismatch prints one line and not megabytes of bytes.
    EXPECT_TRUE(Text((*request)->Bytes()) == content) << "a 3 MB file arrives whole";
    EXPECT_EQ((*request)->BytesExpected(), static_cast<int64_t>(content.size()));
  }
  EXPECT_TRUE(Text(WebRequests::GetBlocking("file://" + file.string()).bytes) == content);

  // empty.txt lies directly in folder_, not in "my folder", so neither the literal nor the decoded
  // path exists. The next line shows that an empty file itself is a success.
  WebResult escaped = WebRequests::GetBlocking("file://" + (folder_ / "my%20folder" / "empty.txt").string());
  EXPECT_NE(escaped.error, "") << "no such folder";
  EXPECT_EQ(WebRequests::GetBlocking("file://" + (folder_ / "empty.txt").string()).error, "");
  EXPECT_EQ(WebRequests::GetBlocking(folder_.string() + "/my%20folder/%E8%B5%84%E6%BA%90%201.ab").bytes.size(),
            content.size())
      << "an escaped path is read when the literal one does not exist";

  std::string missing = (folder_ / "missing.txt").string();
  WebResult notThere = WebRequests::GetBlocking(missing);
  // The error carries both the path and the system's reason, so a log line is enough to find the
  // file.
  EXPECT_NE(notThere.error.find(missing), std::string::npos) << notThere.error;
  EXPECT_NE(notThere.error.find("No such file"), std::string::npos) << notThere.error;
  EXPECT_TRUE(notThere.bytes.empty());
  EXPECT_NE(WebRequests::GetBlocking(folder_.string()).error, "") << "a folder is not a file";
}

// --- HTTP through the engine's backend, against a loopback server --------------------------------------

class WebRequestHttpTest : public ::testing::Test {
 protected:
  void SetUp() override { WebRequests::Reset(); }
  void TearDown() override {
    // Transfers are dropped while the server is still running; the server is stopped after that.
    WebRequests::Reset();
    server_.Stop();
  }
  LoopbackHttpServer server_;
};

TEST_F(WebRequestHttpTest, BodiesStatusesAndErrors) {
  const std::string big = RandomBytes(5 * 1024 * 1024, 2);
  server_.SetRoute("/Main/VersionLogs.txt", Route::Ok("2024|300|false\nmain.ab|5|123\n"));
  server_.SetRoute("/big.ab", Route::Ok(big));
  server_.SetRoute("/broken", Route::Status(500, "server trouble"));
  server_.SetRoute("/moved", Route::Redirect("/Main/VersionLogs.txt"));
  server_.SetRoute("/to-file", Route::Redirect("file:///etc/hostname"));

  // All five are started before the first pump, so they overlap, and the assertions wait until
  // each one has been delivered.
  auto text = WebRequests::Get(server_.Url("/Main/VersionLogs.txt"));
  auto bytes = WebRequests::Get(server_.Url("/big.ab"));
  auto missing = WebRequests::Get(server_.Url("/Main/none.ab"));
  auto broken = WebRequests::Get(server_.Url("/broken"));
  auto moved = WebRequests::Get(server_.Url("/moved"));
  EXPECT_FALSE(text->IsDelivered()) << "never inside the starting call";
  ASSERT_TRUE(PumpUntil(
      [&] {
        return text->IsDelivered() && bytes->IsDelivered() && missing->IsDelivered() && broken->IsDelivered() &&
               moved->IsDelivered();
      },
      "five GETs"));

  EXPECT_EQ(text->Error(), "");
  EXPECT_EQ(text->ResponseCode(), 200);
  EXPECT_EQ(text->Text(), "2024|300|false\nmain.ab|5|123\n");
  EXPECT_EQ(bytes->Error(), "");
  // TakeBytes hands the body to the caller without leaving a copy, so Bytes is empty afterwards.
  EXPECT_TRUE(Text(bytes->TakeBytes()) == big);
  EXPECT_TRUE(bytes->Bytes().empty());
  EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->ResponseCode(), 404);
  EXPECT_EQ(broken->Error(), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(broken->Text(), "server trouble") << "the error page is kept";
  EXPECT_EQ(moved->Text(), text->Text()) << "redirects are followed";

  WebResult toFile = WebRequests::GetBlocking(server_.Url("/to-file"), {}, kDeadlineSeconds);
  EXPECT_NE(toFile.error, "") << "a redirect never reaches a local file";
  EXPECT_TRUE(toFile.bytes.empty());
  // One hit from the direct GET and one from the redirect at "/moved".
  EXPECT_EQ(server_.Hits("/Main/VersionLogs.txt"), 2);
}

TEST_F(WebRequestHttpTest, BlockingFormWorksWithoutFramesAndCanBeBounded) {
  server_.SetRoute("/a.txt", Route::Ok("plain"));
  server_.SetRoute("/stalled", Route::Stalled("0123456789", 2));
  WebResult result = WebRequests::GetBlocking(server_.Url("/a.txt"), {}, kDeadlineSeconds);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.Text(), "plain");
  EXPECT_EQ(WebRequests::GetBlocking(server_.Url("/b.txt"), {}, kDeadlineSeconds).error, "HTTP/1.1 404 Not Found");

  auto started = std::chrono::steady_clock::now();
  // The route never completes, so only the 0.2 second limit can end this call. The 5 seconds
  // allowed below leave room for a slow machine, yet are still well under kDeadlineSeconds.
  WebResult bounded = WebRequests::GetBlocking(server_.Url("/stalled"), {}, 0.2);
  EXPECT_NE(bounded.error.find("timed out"), std::string::npos) << bounded.error;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  // Wait() on a started request: done at once, the callback still in the next pump.
  auto request = WebRequests::Get(server_.Url("/a.txt"));
  bool called = false;
  request->OnCompleted([&](WebRequest&) { called = true; });
  ASSERT_TRUE(request->Wait(kDeadlineSeconds)) << "no answer within " << kDeadlineSeconds << " s";
  EXPECT_EQ(request->Text(), "plain");
  EXPECT_FALSE(called);
  ASSERT_TRUE(PumpUntil([&] { return called; }, "the completion after Wait"));
}

TEST_F(WebRequestHttpTest, EightTransfersRunAtOnce) {
  constexpr int kCount = 8;
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < kCount; ++i) {
    std::string path = "/f" + std::to_string(i) + ".ab";
    // Zero body bytes are sent before the gate. These routes do not hit the limit of four that the
    // Held routes in the next test run into, so all eight can be open together.
    server_.SetRoute(path, Route::Gated("file " + std::to_string(i), 0, "all"));
    requests.push_back(WebRequests::Get(server_.Url(path)));
  }
  // Every response is held at the gate until all eight are in flight together.
  ASSERT_TRUE(server_.WaitAtGate("all", kCount, kDeadlineSeconds))
      << "fewer than " << kCount << " transfers were in flight at once";
  // Transfers reached the gate without any pump. Pumping now must not finish them, because the
  // gate is still closed.
  for (int i = 0; i < 3; ++i) WebRequests::DeliverCompletions();
  for (auto& request : requests) EXPECT_FALSE(request->IsDone());
  server_.Open("all");
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (auto& request : requests)
          if (!request->IsDelivered()) return false;
        return true;
      },
      "eight parallel GETs"));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(requests[i]->Text(), "file " + std::to_string(i));
}

// A server that has not answered holds at most four new connections of ours; the other transfers wait for an
// answer (a server with a small listen queue would drop a burst of connects), and one of them can be aborted
// while it waits.
TEST_F(WebRequestHttpTest, NewConnectionsOpenAFewAtATime) {
  constexpr int kCount = 10;
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < kCount; ++i) {
    std::string path = "/held" + std::to_string(i) + ".ab";
    server_.SetRoute(path, Route::Held("file " + std::to_string(i), "answer"));
    requests.push_back(WebRequests::Get(server_.Url(path)));
  }
  ASSERT_TRUE(server_.WaitAtGate("answer", 4, kDeadlineSeconds)) << "fewer than four connections were opened";
  // The last request started is still queued behind the four open connections, so the abort
  // reaches it before it has connected.
  requests.back()->Abort();
  EXPECT_EQ(requests.back()->Error(), kWebRequestAborted);
  server_.Open("answer");
  // The aborted request is waited for too: its completion is delivered by the pump like the
  // others.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (auto& request : requests)
          if (!request->IsDelivered()) return false;
        return true;
      },
      "the held GETs"));
  // The bound i + 1 < kCount leaves out the last request, which was aborted and has no body.
  for (int i = 0; i + 1 < kCount; ++i) EXPECT_EQ(requests[i]->Text(), "file " + std::to_string(i));
  // Read after all transfers have ended, so the limit is shown to hold for the whole run and not
  // just for the first four connections.
  EXPECT_EQ(server_.PeakAtGate("answer"), 4) << "connections waiting for an answer at once";
  EXPECT_EQ(server_.Hits("/held" + std::to_string(kCount - 1) + ".ab"), 0) << "the aborted transfer connected";
}

TEST_F(WebRequestHttpTest, ReportsProgressPartWayThrough) {
  const std::string body = RandomBytes(1000, 3);
  server_.SetRoute("/half.ab", Route::Gated(body, 400, "rest"));
  auto request = WebRequests::Get(server_.Url("/half.ab"));
  int progressCalls = 0;
  request->OnProgress([&](WebRequest&) { ++progressCalls; });
  // The server sends 400 of 1000 bytes and then waits, so the counters settle at a known point:
  // 400 / 1000 gives the progress of 0.4 checked below.
  ASSERT_TRUE(PumpUntil([&] { return request->BytesReceived() == 400; }, "the first 400 bytes"));
  EXPECT_EQ(request->BytesExpected(), 1000);
  EXPECT_FLOAT_EQ(request->Progress(), 0.4f);
  EXPECT_FALSE(request->IsDone());
  // The 400 bytes may arrive in several pieces, so one or more callbacks are correct.
  EXPECT_GE(progressCalls, 1);
  server_.Open("rest");
  ASSERT_TRUE(PumpUntil([&] { return request->IsDelivered(); }, "the rest of the body"));
  EXPECT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(request->BytesReceived(), 1000u);
  EXPECT_TRUE(Text(request->Bytes()) == body);
}

TEST_F(WebRequestHttpTest, StallTimeoutAndAbortEndStalledTransfers) {
  server_.SetRoute("/stalled.ab", Route::Stalled(std::string(100, 'x'), 10));
  WebRequestOptions options;
  // Well below the 10 second deadline of PumpUntil, so the stall time-out ends the request before
  // the test gives up.
  options.stallSeconds = 1;
  auto timed = WebRequests::Get(server_.Url("/stalled.ab"), options);
  auto unbounded = WebRequests::Get(server_.Url("/stalled.ab"));
  ASSERT_TRUE(PumpUntil([&] { return timed->IsDelivered(); }, "the stall timeout"));
  EXPECT_NE(timed->Error(), "");
  EXPECT_NE(timed->Error().find("too slow"), std::string::npos) << timed->Error();
  EXPECT_TRUE(timed->Bytes().empty()) << "a failed transfer keeps no partial body";
  EXPECT_FALSE(unbounded->IsDone()) << "no time-out unless asked for";

  // Without a time-out this transfer would stay open, so it is ended here and its completion
  // pumped before the test finishes.
  unbounded->Abort();
  EXPECT_TRUE(unbounded->IsDone());
  EXPECT_EQ(unbounded->Error(), kWebRequestAborted);
  ASSERT_TRUE(PumpUntil([&] { return unbounded->IsDelivered(); }, "the aborted completion"));
}

TEST_F(WebRequestHttpTest, UnreachableServerIsAnError) {
  // The address is zeroed, so bind sees port 0 and the kernel picks a free port, which getsockname
  // then reads back. The socket stays open during the request so that no other process can take
  // that port and answer.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Bound but not listening: connections are refused.
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  WebResult result = WebRequests::GetBlocking(url, {}, kDeadlineSeconds);
  ::close(fd);
  EXPECT_NE(result.error, "");
  // A refused connection must be reported as such, not by running out the time limit.
  EXPECT_EQ(result.error.find("timed out"), std::string::npos) << result.error;
  EXPECT_EQ(result.responseCode, 0);
}

// --- TLS: peers are verified -------------------------------------------------------------------------------

// An `openssl s_server` with a fresh self-signed certificate for 127.0.0.1, started and stopped by the test.
class TlsServer {
 public:
  // Makes the key and certificate, picks a port, then spawns the server. If a step fails pid_
  // stays 0, and Ready then returns false, so the caller learns of the failure there.
  explicit TlsServer(const fs::path& folder) : cert_(folder / "cert.pem") {
    fs::path key = folder / "key.pem";
    std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert_.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    port_ = FreePort();
    std::string accept = "127.0.0.1:" + std::to_string(port_);
    // "-www" makes s_server answer a GET with a status page, which is where the 200 in the test
    // comes from.
    std::vector<std::string> args = {"openssl", "s_server", "-quiet",       "-www", "-accept",
                                     accept,    "-cert",    cert_.string(), "-key", key.string()};
    std::vector<char*> argv;
    // The loop must take references: argv holds pointers into these strings, so `args` has to stay
    // alive and unchanged until the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and errors of the child go to /dev/null, which keeps them out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number on failure and may leave the pid unspecified, so it is
    // set back to 0 to mean "no child".
    if (posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TlsServer() {
    // The check matters because kill with pid 0 would signal this whole process group. The wait
    // afterwards reaps the child, so no zombie stays behind.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // True once the server accepts connections (bounded).
  bool Ready() const {
    if (pid_ <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Connections are refused until the child listens. Each try uses a new socket, since one
      // whose connect failed cannot be relied on for another attempt.
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port_);
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The host affects only the URL. Passing "localhost" reaches the same server under a name that
  // its certificate does not carry.
  std::string Url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port_) + "/"; }
  const fs::path& Certificate() const { return cert_; }

 private:
  // Binds to port 0 so that the kernel chooses, reads the number back and closes the socket again,
  // so that the server can bind the port itself.
  static uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }
  fs::path cert_;
  uint16_t port_ = 0;
  pid_t pid_ = 0;
};

TEST(WebRequestTlsTest, VerifiesCertificateAndHostName) {
  // Checked before anything is created, so a skipped run leaves no folder behind.
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command";
  WebRequests::Reset();
  fs::path folder = FreshFolder("tls");
  {
    // Lives in an inner block, so the child is stopped and reaped before the folder with its key
    // and certificate is removed.
    TlsServer server(folder);
    ASSERT_TRUE(server.Ready()) << "openssl s_server did not start within 10 s";

    WebResult untrusted = WebRequests::GetBlocking(server.Url("127.0.0.1"), {}, kDeadlineSeconds);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;
    EXPECT_TRUE(untrusted.bytes.empty());

    WebRequestOptions trusting;
    // The certificate is self-signed, so it serves as its own authority: naming it as the CA file
    // is enough to trust it.
    trusting.caFile = server.Certificate().string();
    WebResult trusted = WebRequests::GetBlocking(server.Url("127.0.0.1"), trusting, kDeadlineSeconds);
    EXPECT_EQ(trusted.error, "") << "the same server passes once its certificate is trusted";
    EXPECT_EQ(trusted.responseCode, 200);

    // Uses the same trusted options as the call before, so only the host name check can make this
    // one fail.
    WebResult wrongName = WebRequests::GetBlocking(server.Url("localhost"), trusting, kDeadlineSeconds);
    EXPECT_NE(wrongName.error.find("host name"), std::string::npos)
        << "a trusted certificate for another name is refused: " << wrongName.error;
  }
  WebRequests::Reset();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace Engine
