/*
 * Keeps the installed record in one atomic pointer, without owning it; the release store pairs
 * with the acquire load.
 */
#include "core/error_record.h"

#include <atomic>

namespace Kavra::Core {

namespace {
std::atomic<ErrorRecord*> g_record{nullptr};
}  // namespace

void ErrorRecord::Install(ErrorRecord* record) { g_record.store(record, std::memory_order_release); }

ErrorRecord* ErrorRecord::Installed() { return g_record.load(std::memory_order_acquire); }

}  // namespace Kavra::Core
