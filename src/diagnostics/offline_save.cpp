// The Offline Diagnostics save file: a time line, a header and one line per station with
// diagnostics, in the dot locale, appended or written anew as the operator chooses.
#include <algorithm>
#include <fstream>

#include "base/converters.h"
#include "base/utilities.h"
#include "diagnostics/diag_save.h"
#include "diagnostics/offline_diag.h"
#include "diagnostics/online_stream.h"
#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/scheduler.h"

namespace k45 {

namespace {

// Built once, this fixed "." and "-" locale keeps saved numbers independent of the operator's
// locale.
const LocaleInfo& DotLocale() {
    static const LocaleInfo dot{".", "-"};
    return dot;
}

}  // namespace

std::string OfflineDiagDialogue::SaveHeader() {
    return "        ID  Mast RSSI  Batt V  Ana V  Temp C   Loc RSSI  Fwd W  Rev W   GoodCount  TotalCount    DCDCount";
}

// Eleven fields are formatted from the station's current value set and right-aligned to widths
// that total 105 characters. A master RSSI below 30 and an analog Vcc of -1 are written as dashes.
std::string OfflineDiagDialogue::FormatStationLine(int k) const {
    const StationEntry& st = stations_[static_cast<std::size_t>(k)];
    const DiagValueSet& v = st.diagnostics.current();
    const LocaleInfo& dot = DotLocale();
    const std::string fields[11] = {
        std::to_string(st.stationId),
        st.masterRssi < 30 ? "---- dBm" : FormatNegativeDbm(st.masterRssi),
        FormatBatteryVolts(v.battery(), dot),
        v.analogVcc() == -1 ? "----" : FormatAnalogVccVolts(v.analogVcc(), dot),
        FormatTemperatureC(v.temperature()),
        FormatNegativeDbm(v.rssi()),
        FormatTenthsWatts(v.forwardPower(), dot),
        FormatTenthsWatts(v.reversePower(), dot),
        WholeText(st.diagnostics.goodCount),
        WholeText(st.diagnostics.totalCount),
        WholeText(st.diagnostics.dcdCount),
    };
    static constexpr std::size_t kWidths[11] = {10, 10, 9, 7, 8, 10, 8, 7, 12, 12, 12};
    std::string line;
    for (int i = 0; i < 11; ++i) line += RightAligned(fields[i], kWidths[i]);
    return line;
}

// The file is chosen first. If no station has diagnostics, a message is shown and nothing is
// written. Otherwise the mode either appends or truncates, and a time line, the header and one
// line per station with valid diagnostics follow.
void OfflineDiagDialogue::SaveClicked() {
    Dialogs& dialogs = *services_.dialogs;
    const auto chosen = ChooseDiagnosticsFile(dialogs, settings_.offlineDiagsFile, files_.places.programFolder);
    const bool any = std::any_of(stations_.begin(), stations_.end(), [](const StationEntry& s) { return s.diagValid; });
    if (chosen && !any) dialogs.messageBox("There is no List of Offline Diagnostics to save yet!");
    if (chosen && any) {
        if (const auto mode = AskSaveMode(dialogs, *chosen, OfflineExistsQuestion(*chosen))) {
            std::ofstream out(*chosen, std::ios::binary | (*mode == SaveMode::Append ? std::ios::app : std::ios::trunc));
            out << OnlineTimeText(services_.scheduler->wallClockSeconds()) << "\r\n" << SaveHeader() << "\r\n";
            const int n = static_cast<int>(stations_.size());
            for (int k = 0; k < n; ++k) {
                if (!stations_[static_cast<std::size_t>(k)].diagValid) continue;
                out << FormatStationLine(k) << "\r\n";
                // Progress follows the station index. For example, with n = 5 and k = 2 it shows
                // 100*2/4 = 50. With a single station the division is skipped.
                if (n > 1) d_.progress = 100 * k / (n - 1);
            }
            out << "\r\n";
            out.close();
            // Write errors are checked only after the stream is closed, so a failed flush is
            // caught too.
            if (!out)
                dialogs.messageBox("Could not write " + *chosen, kSaveDiagsTitle, MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    // Progress is reset on every path, including a cancelled choice.
    d_.progress = 0;
    Changed();
}

}  // namespace k45
