/*
 * Carries stop and continue signals from the handlers to the main thread through two atomic flags.
 * ApplyPauseSignals takes each flag with exchange, so a request is acted on once.
 */
#include "player/pause_signals.h"

#include <atomic>
#include <csignal>

#include "engine/application.h"

namespace Player {

namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_continued{false};

extern "C" void OnStopSignal(int) { g_stopRequested.store(true); }
extern "C" void OnContinueSignal(int) { g_continued.store(true); }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallPauseSignals() {
  Install(SIGTSTP, &OnStopSignal);
  Install(SIGCONT, &OnContinueSignal);
}

void ApplyPauseSignals() {
  if (g_stopRequested.exchange(false)) {
    // Drops any earlier continue, so that only one arriving from here on can lift the pause set
    // next.
    g_continued.store(false);
    Engine::Application::SetPaused(true);
    std::raise(SIGSTOP);  // stops here; SIGCONT resumes the process right after
  }
  if (g_continued.exchange(false)) Engine::Application::SetPaused(false);
}

}  // namespace Player
