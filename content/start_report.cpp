/*
 * Maps a start outcome to a fixed English phrase; the views point to string literals, so they stay
 * valid for the whole run.
 */
#include "content/start_report.h"

namespace Kavra::Core {

std::string_view StartReport::Describe(StartOutcome outcome) {
  switch (outcome) {
    case StartOutcome::Pending: return "the game had not started when the run ended";
    case StartOutcome::Started: return "the game started";
    case StartOutcome::UpdateFailed: return "the content update failed";
    case StartOutcome::PackageFailed: return "the content package could not be initialised";
    case StartOutcome::AssemblyFailed: return "the game's assembly did not load";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

}  // namespace Kavra::Core
