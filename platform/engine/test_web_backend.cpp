/*
 * Answers web requests from a table of prepared responses, with time measured in calls of Pump.
 * Start logs the URL, fixes the answer and queues the transfer; Pump, Release and Wait hand it to
 * Complete, which delivers the result, while Abort just removes it. One mutex guards the shared
 * state and stays locked during Complete, so nothing that Finish or ReportProgress runs may call
 * back into this backend.
 */
#include "engine/test_web_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/local_file_reader.h"
#include "engine/web_url.h"

namespace Engine {

TestWebResponse TestWebResponse::Body(std::string body, int frames) {
  TestWebResponse response;
  response.body = std::move(body);
  response.frames = frames;
  return response;
}

TestWebResponse TestWebResponse::Error(std::string error, long responseCode, int frames) {
  TestWebResponse response;
  response.error = std::move(error);
  response.responseCode = responseCode;
  response.frames = frames;
  return response;
}

TestWebResponse TestWebResponse::Status(long code, int frames) { return Error(HttpStatusError(code), code, frames); }

void TestWebBackend::Set(std::string url, TestWebResponse response) {
  std::lock_guard lock(mutex_);
  scripts_.insert_or_assign(std::move(url), std::move(response));
}

void TestWebBackend::Remove(std::string_view url) {
  std::lock_guard lock(mutex_);
  if (auto found = scripts_.find(url); found != scripts_.end()) scripts_.erase(found);
}

void TestWebBackend::ClearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

void TestWebBackend::ServeLocalFiles(bool serve) {
  std::lock_guard lock(mutex_);
  serveLocalFiles_ = serve;
}

int TestWebBackend::GetCount(std::string_view url) const {
  std::lock_guard lock(mutex_);
  auto found = counts_.find(url);
  return found == counts_.end() ? 0 : found->second;
}

int TestWebBackend::TotalGetCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requested_.size());
}

std::vector<std::string> TestWebBackend::RequestedUrls() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

int TestWebBackend::InFlight() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(running_.size());
}

int TestWebBackend::MaxInFlight() const {
  std::lock_guard lock(mutex_);
  return maxInFlight_;
}

void TestWebBackend::ResetCounts() {
  std::lock_guard lock(mutex_);
  counts_.clear();
  requested_.clear();
  // Transfers still running count towards the new peak: with two in flight, the peak restarts at
  // 2, not 0.
  maxInFlight_ = static_cast<int>(running_.size());
}

void TestWebBackend::Start(std::shared_ptr<WebTransfer> transfer) {
  std::lock_guard lock(mutex_);
  const std::string& url = transfer->Url();
  ++counts_[url];
  requested_.push_back(url);
  Running running;
  // The transfer object lives on in running, so url stays valid after the move.
  running.transfer = std::move(transfer);
  // A script wins over the URL's classification, so even a refused URL or a local path can be
  // given an answer. The response is copied, which keeps later Set or Remove calls from changing a
  // started transfer.
  if (auto script = scripts_.find(url); script != scripts_.end()) {
    running.response = script->second;
  } else if (WebUrlTarget target = ClassifyWebUrl(url); target.kind == WebUrlKind::Refused) {
    running.response = TestWebResponse::Error(std::move(target.error));
  } else if (target.kind == WebUrlKind::LocalFile && serveLocalFiles_) {
    // The response keeps its default of one frame, so the file is read at the next Pump, unless
    // Release or Wait comes sooner.
    running.readLocalFile = true;
    running.localPath = std::move(target.localPath);
  } else {
    running.response = TestWebResponse::Status(404);
  }
  running_.push_back(std::move(running));
  maxInFlight_ = std::max(maxInFlight_, static_cast<int>(running_.size()));
}

// Moves the error out of the response, so it must run once per transfer; the caller then takes the
// entry out of running_.
void TestWebBackend::Complete(Running& running) {
  WebTransfer& transfer = *running.transfer;
  if (running.readLocalFile) {
    transfer.Finish(ReadLocalFile(running.localPath, transfer));
    return;
  }
  TestWebResponse& response = running.response;
  WebResult result;
  result.error = std::move(response.error);
  result.responseCode = response.responseCode;
  result.bytes.assign(response.body.begin(), response.body.end());
  transfer.ReportProgress(result.bytes.size(), static_cast<int64_t>(result.bytes.size()));
  transfer.Finish(std::move(result));
}

void TestWebBackend::Pump() {
  std::lock_guard lock(mutex_);
  std::vector<Running> still;
  still.reserve(running_.size());
  for (Running& running : running_) {
    ++running.pumps;
    const TestWebResponse& response = running.response;
    if (running.pumps >= std::max(1, response.frames)) {
      Complete(running);
      continue;
    }
    if (!response.progressSteps.empty()) {
      // With frames 4, steps {0.25, 0.5} and a body of 200 bytes, the pumps report 50, 100 and 100
      // bytes, and the fourth finishes. pumps is at least 1 here and the steps are not empty, so
      // the index cannot fall below 0.
      size_t step = std::min(static_cast<size_t>(running.pumps), response.progressSteps.size()) - 1;
      double fraction = std::clamp(static_cast<double>(response.progressSteps[step]), 0.0, 1.0);
      auto size = static_cast<int64_t>(response.body.size());
      running.transfer->ReportProgress(static_cast<uint64_t>(std::llround(fraction * static_cast<double>(size))), size);
    }
    still.push_back(std::move(running));
  }
  running_.swap(still);
}

int TestWebBackend::Release(std::string_view url) {
  std::lock_guard lock(mutex_);
  int released = 0;
  std::vector<Running> still;
  for (Running& running : running_) {
    if (running.transfer->Url() == url) {
      Complete(running);
      ++released;
    } else {
      still.push_back(std::move(running));
    }
  }
  running_.swap(still);
  return released;
}

void TestWebBackend::Abort(const std::shared_ptr<WebTransfer>& transfer) {
  std::lock_guard lock(mutex_);
  // The transfer is dropped without a Finish call. One that has already completed is no longer
  // listed, so nothing happens.
  std::erase_if(running_, [&](const Running& running) { return running.transfer == transfer; });
}

// The timeout is ignored, since a listed transfer is completed on the spot; one not in running_
// just reports its own state.
bool TestWebBackend::Wait(WebTransfer& transfer, double) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(running_.begin(), running_.end(),
                            [&](const Running& running) { return running.transfer.get() == &transfer; });
  if (found != running_.end()) {
    Complete(*found);
    running_.erase(found);
  }
  return transfer.Finished();
}

}  // namespace Engine
