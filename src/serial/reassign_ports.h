#pragma once
// Both ports take new settings at once, as Port Settings' OK and Swap Comm Ports have it.
#include <functional>

namespace k45 {

class classComm;

// Each port that should be open (open now, or wanted open after a lost device or a failed
// reopen) is noted and closed, letting its queue leave; `apply` puts the new settings on both;
// a told loss follows its device when a port takes the other's number; `beforeReopen` runs
// (Port Settings writes its device map there, so a changed device is the one that opens); then
// each noted port opens again and reports its own failure.
void ReassignPorts(classComm& primary, classComm& secondary, const std::function<void()>& apply,
                   const std::function<void()>& beforeReopen = {});

}  // namespace k45
