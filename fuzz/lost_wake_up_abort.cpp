#include <cstdio>
#include <cstdlib>

#include "support/virtual_scheduler.h"

namespace k45::test {

// A harness has no test to fail: the fuzzer keeps the input that stopped it.
void ReportLostWakeUp(std::int64_t atMs, const std::string& what) {
    std::fprintf(stderr, "lost wake-up at %lld ms: %s\n", static_cast<long long>(atMs), what.c_str());
    std::abort();
}

}  // namespace k45::test
