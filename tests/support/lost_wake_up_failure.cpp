/*
 * Reports a lost wake-up as a non-fatal test failure that names the virtual time in ms.
 */
#include <gtest/gtest.h>

#include "support/virtual_scheduler.h"

namespace k45::test {

void ReportLostWakeUp(std::int64_t atMs, const std::string& what) { ADD_FAILURE() << "at " << atMs << " ms: " << what; }

}  // namespace k45::test
