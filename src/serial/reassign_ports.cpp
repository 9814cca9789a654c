/*
 * Closes both ports, applies the new settings, trades told device losses when a port takes the
 * other's old number, and reopens only the ports that were open or wanted open.
 */
#include "serial/reassign_ports.h"

#include "serial/class_comm.h"

namespace k45 {

void ReassignPorts(classComm& primary, classComm& secondary, const std::function<void()>& apply,
                   const std::function<void()>& beforeReopen) {
    const bool wasOpen[2] = {primary.GetCommPortOpen() || primary.OpenWanted(),
                             secondary.GetCommPortOpen() || secondary.OpenWanted()};
    const int before[2] = {primary.settings().portNumber, secondary.settings().portNumber};
    primary.CloseCommPort();
    secondary.CloseCommPort();
    apply();
    // Example: primary on 3 and secondary on 4 swapped become 4 and 3; primary's new 4 equals
    // before[1], so the losses trade places.
    if (primary.settings().portNumber == before[1] || secondary.settings().portNumber == before[0])
        primary.ExchangeDeviceLosses(secondary);
    if (beforeReopen) beforeReopen();
    if (wasOpen[0]) (void)primary.OpenCommPort();
    if (wasOpen[1]) (void)secondary.OpenCommPort();
}

}  // namespace k45
