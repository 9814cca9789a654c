/*
 * Keeps a working copy of both ports' settings as list positions (choice_), plus a device path for
 * each port number (devices_), filled by Load from the port objects and the device map file.
 * Select, DeviceEdited, IgnoreDcdTicked and Swap change only that copy and refresh the view, so
 * the ports are untouched until OK. OK checks that the two numbers differ and asks about unusable
 * devices for ports that are open. It then hands ReassignPorts two callbacks: one that writes the
 * positions into each port through Apply, and one that saves the changed device paths. Load must
 * come first, because the lists and baseline devices it stores are what the later calls read.
 */
#include "serial/port_settings_dialogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "model/app_state.h"
#include "platform/dialogs.h"
#include "serial/class_comm.h"
#include "serial/reassign_ports.h"
#include "serial/tx_modes.h"

namespace k45 {

namespace {

// One baud-rate list entry; an engineeringOnly entry is listed only in engineer mode.
struct BaudEntry {
    const char* text;
    bool engineeringOnly;
};
// Fastest first. Outside engineer mode the filtered list is 115200, 38400, 19200, 9600, 4800,
// 2400, 1200, and stored positions index that filtered order.
constexpr BaudEntry kBaudEntries[] = {
    {"115200", false}, {"57600", true}, {"38400", false}, {"28800", true}, {"19200", false}, {"14400", true},
    {"9600", false},   {"4800", false}, {"2400", false},  {"1200", false}, {"300", true},    {"110", true},
};
// The DMP list is ascending and always has all twelve rates, whatever the mode.
constexpr const char* kDmpBaudEntries[] = {"110",   "300",   "1200",  "2400",  "4800",  "9600",
                                           "14400", "19200", "28800", "38400", "57600", "115200"};

// The whole text must parse as an integer. "9600" gives 9600, while "9600x", "" and " 96" give
// nothing, because from_chars skips no blanks and the end must be reached.
std::optional<long> NumberOf(const std::string& text) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The entry at a position, when the position is one of the list's.
std::optional<std::string> EntryAt(const std::vector<std::string>& entries, int position) {
    if (position < 0 || position >= static_cast<int>(entries.size())) return std::nullopt;
    return entries[static_cast<std::size_t>(position)];
}

// The first entry, from the top, whose number is the value; else the last entry.
int PositionByNumber(const std::vector<std::string>& entries, double value) {
    // The value is compared exactly as a double, so a stored rate that is not listed falls to the
    // last entry. For example, 57600 outside engineer mode selects "1200". An empty list gives -1.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (const auto v = NumberOf(entries[i]); v && static_cast<double>(*v) == value) return static_cast<int>(i);
    return static_cast<int>(entries.size()) - 1;
}

// The first entry whose first letter is the letter, in either case; else the last entry.
int PositionByFirstLetter(const std::vector<std::string>& entries, char letter) {
    // Passes through unsigned char, so a negative char never reaches tolower.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (letter && !entries[i].empty() && lower(entries[i][0]) == lower(letter)) return static_cast<int>(i);
    return static_cast<int>(entries.size()) - 1;
}

// A position of a list that has an entry for every value in 0..count-1; a value without an entry
// shows no selection (possible only from a settings file).
int PositionIn(int position, int count) { return position >= 0 && position < count ? position : -1; }

// As the time-out boxes hold a value: in their range, with two decimals.
double TimeoutAsShown(double seconds) {
    // Clamps first and then rounds to hundredths, so 1.234 shows as 1.23.
    const double clamped =
        std::clamp(seconds, AdvancedPortChoice::kTimeoutMin, AdvancedPortChoice::kTimeoutMax);
    return std::round(clamped * 100) / 100;
}

// Out-of-range values are pinned, so 300 shows as 255 and -4 as 0.
int ByteAsShown(int value) { return std::clamp(value, 0, 255); }

std::string Trimmed(const std::string& text) {
    const char* blank = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blank);
    // An all-blank text yields empty, which DeviceEdited replaces with the number's default
    // device.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// What the file system says of a device, for the status line and the question before OK.
const char* DeviceStateText(PortDeviceState state) {
    switch (state) {
    case PortDeviceState::Present: return "The device is present.";
    case PortDeviceState::Missing: return "The device was not found.";
    case PortDeviceState::NoPermission: return "The device is there, but this user may not open it.";
    case PortDeviceState::NotADevice: return "This path is not a serial device.";
    }
    // Reached only for a value outside the four listed states.
    return "";
}

// Wording that follows "The device <path>" in the question asked by ConfirmUnusableDevices. That
// question is never asked for a present device, so "is present" is only the fallback.
const char* DeviceStateReason(PortDeviceState state) {
    switch (state) {
    case PortDeviceState::Missing: return "was not found";
    case PortDeviceState::NoPermission: return "may not be opened by this user";
    case PortDeviceState::NotADevice: return "is not a serial device";
    case PortDeviceState::Present: break;
    }
    return "is present";
}

}  // namespace

// Positions in choice_ index these lists, so changing an order or a filter changes what a stored
// position means. Port list position p is "Com" followed by p+1.
std::vector<std::string> PortListEntries(PortList list, bool engineerMode) {
    switch (list) {
    case PortList::PortNum: {
        std::vector<std::string> entries;
        for (int n = 1; n <= kMaxComPort; ++n) entries.push_back("Com" + std::to_string(n));
        return entries;
    }
    case PortList::BaudRate: {
        std::vector<std::string> entries;
        for (const BaudEntry& e : kBaudEntries)
            if (engineerMode || !e.engineeringOnly) entries.emplace_back(e.text);
        return entries;
    }
    case PortList::DataBits:
        // Engineer mode adds 6, 5 and 4 data bits after the usual 8 and 7.
        if (engineerMode) return {"8", "7", "6", "5", "4"};
        return {"8", "7"};
    case PortList::Parity: return {"None", "Odd", "Even"};
    case PortList::StopBits: return {"1", "2"};
    case PortList::DtrEnable: return {"No", "Yes"};
    // The captions are copied in order, so a list position is the txModeValue itself, both in Load
    // and in Apply.
    case PortList::TxMode: return {kPortSettingsModeCaptions.begin(), kPortSettingsModeCaptions.end()};
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

std::vector<std::string> DmpBaudEntries() { return {std::begin(kDmpBaudEntries), std::end(kDmpBaudEntries)}; }

// Only stores the links and the view; nothing is read until Load.
PortSettingsDialogue::PortSettingsDialogue(PortSettingsLinks links, PortSettingsView& view)
    : links_(links), view_(view) {}

bool PortSettingsDialogue::Engineering() const { return links_.modes.engineerMode; }

PortDeviceState PortSettingsDialogue::Check(const std::string& path) const {
    // When set, checkDevice replaces the file-system check, so device states can be supplied
    // without real devices.
    return checkDevice ? checkDevice(path) : CheckPortDevice(path);
}

std::string PortSettingsDialogue::MapFile() const { return PortDeviceMapFile(links_.places); }

std::string PortSettingsDialogue::DeviceOf(int portNumber) const {
    const auto it = devices_.find(portNumber);
    // A number with no entry in devices_ gets its default device.
    return it == devices_.end() ? DefaultPortDevice(portNumber) : it->second;
}

std::string PortSettingsDialogue::OpenDeviceOf(int portNumber) const {
    // Null port slots are skipped. The result is empty when no open port uses that number.
    for (const classComm* p : Ports())
        if (p && p->GetCommPortOpen() && p->settings().portNumber == portNumber) return p->GetOpenDevice();
    return {};
}

bool PortSettingsDialogue::WantedClosed(int portNumber) const {
    // True when a port on that number is closed but still wants to be open, as after a lost
    // device.
    for (const classComm* p : Ports())
        if (p && !p->GetCommPortOpen() && p->OpenWanted() && p->settings().portNumber == portNumber) return true;
    return false;
}

void PortSettingsDialogue::Load() {
    const bool eng = Engineering();
    // Each number's device: the one a port has open on it, else what the map names.
    storedDevices_ = ReadPortDeviceMap(MapFile());
    devices_ = storedDevices_;
    // A device actually open on a number overrides what the map names, so the dialogue shows what
    // is in use.
    for (int n = 1; n <= kMaxComPort; ++n)
        if (const std::string open = OpenDeviceOf(n); !open.empty()) devices_[n] = open;

    // Kept in members so that Apply reads the same lists the positions were chosen from.
    baudRates_ = PortListEntries(PortList::BaudRate, eng);
    dataBits_ = PortListEntries(PortList::DataBits, eng);
    const auto ports = Ports();
    // Side 0 is the primary and side 1 the secondary. A null port leaves its side's choice
    // unchanged.
    for (std::size_t k = 0; k < 2; ++k) {
        const classComm* p = ports[k];
        if (!p) continue;
        const CommSettings& s = p->settings();
        PortSideChoice& c = choice_.side[k];
        // Port number 3 becomes position 2, "Com3"; 0 or a number above kMaxComPort shows no
        // selection.
        c[PortList::PortNum] = PositionIn(s.portNumber - 1, kMaxComPort);
        c[PortList::BaudRate] = PositionByNumber(baudRates_, s.portSettings.baudRate);
        c[PortList::DataBits] = PositionByNumber(dataBits_, s.portSettings.dataBits);
        c[PortList::Parity] = PositionByFirstLetter(PortListEntries(PortList::Parity, eng), s.portSettings.parity);
        // One stop bit is position 0 and two stop bits position 1; any other value shows no
        // selection.
        c[PortList::StopBits] = PositionIn(s.portSettings.stopBits - 1, 2);
        // Position 1 is "Yes" in the DTR list.
        c[PortList::DtrEnable] = s.dtrEnabled ? 1 : 0;
        c[PortList::TxMode] = PositionIn(s.txModeValue, static_cast<int>(kPortSettingsModeCaptions.size()));
    }
    // The advanced tab shows the primary's; OK gives them to both.
    if (const classComm* p = ports[0]) {
        const CommSettings& s = p->settings();
        AdvancedPortChoice& a = choice_.advanced;
        a.ignoreDCD = s.ignoreDCD;
        a.dcdTimeoutTime = TimeoutAsShown(s.dcdTimeoutTime);
        a.ctsTimeoutTime = TimeoutAsShown(s.ctsTimeoutTime);
        a.syncChar = ByteAsShown(s.syncChar);
        a.escChar = ByteAsShown(s.escChar);
        // A DMP rate that is not listed selects the last entry, "115200".
        a.dmpBaudPosition = PositionByNumber(DmpBaudEntries(), s.dmpBaudRate);
    }

    view_.ShowMode(baudRates_, dataBits_, eng);
    view_.ShowChoice(choice_);
    // The DCD time-out can be edited only in engineer mode and only while DCD is not ignored.
    view_.EnableDcdTimeout(!choice_.advanced.ignoreDCD && eng);
    view_.ShowDeviceMapNote("The port devices of every mode are kept in [Com Port Devices] of\n" + MapFile());
    ShowDeviceColumn();
    ShowDevice(0);
    ShowDevice(1);
}

void PortSettingsDialogue::Select(int side, PortList list, int position) {
    if (side < 0 || side > 1) return;
    PortSideChoice& c = choice_.side[static_cast<std::size_t>(side)];
    // An unchanged position returns early; only a change of port number refreshes that side's
    // device row.
    if (c[list] == position) return;
    c[list] = position;
    if (list == PortList::PortNum) ShowDevice(side);
}

void PortSettingsDialogue::IgnoreDcdTicked(bool on) {
    choice_.advanced.ignoreDCD = on;
    view_.EnableDcdTimeout(!on && Engineering());
}

void PortSettingsDialogue::ShowDevice(int side) {
    const int n = choice_.side[static_cast<std::size_t>(side)].portNumber();
    // With no port number chosen, the device box is shown empty and false is passed as the third
    // argument.
    view_.ShowDevice(side, n >= 1 ? DeviceOf(n) : std::string(), n >= 1);
    view_.ShowDeviceStatus(side, DeviceStatus(side));
}

void PortSettingsDialogue::DeviceEdited(int side, const std::string& text) {
    if (side < 0 || side > 1) return;
    const int n = choice_.side[static_cast<std::size_t>(side)].portNumber();
    if (n < 1) return;
    const std::string path = Trimmed(text);
    // The path is stored per number, not per side; an emptied box restores the default device
    // rather than saving an empty path.
    devices_[n] = path.empty() ? DefaultPortDevice(n) : path;
    ShowDeviceColumn();
    // The other side shows the same number only while the choice is still to be corrected.
    const int other = 1 - side;
    if (choice_.side[static_cast<std::size_t>(other)].portNumber() == n) ShowDevice(other);
    view_.ShowDeviceStatus(side, DeviceStatus(side));
}

// Checked as the device is typed or chosen: open, present, missing or not to be opened.
std::string PortSettingsDialogue::DeviceStatus(int side) const {
    const int n = choice_.side[static_cast<std::size_t>(side)].portNumber();
    if (n < 1) return {};
    const std::string chosen = DeviceOf(n);
    const std::string open = OpenDeviceOf(n);
    const PortDeviceState state = Check(chosen);
    // The tests run in order. The chosen device open now comes first, then an open port with a
    // present target (reopened by OK), then an open port with an unusable target (asked about by
    // OK), then a closed port that wants opening, and last the plain device state.
    if (!open.empty() && open == chosen) return "Open now on this device.";
    if (!open.empty() && state == PortDeviceState::Present)
        return "Open now on " + open + "; OK reopens the port on this device.";
    if (!open.empty())
        return std::string(DeviceStateText(state)) + " Open now on " + open + "; OK asks before it leaves that device.";
    if (WantedClosed(n) && state == PortDeviceState::Present) return "The device is present; OK opens the port on it.";
    return DeviceStateText(state);
}

void PortSettingsDialogue::ShowDeviceColumn() {
    std::vector<std::string> texts;
    for (int n = 1; n <= kMaxComPort; ++n)
        texts.push_back(DeviceOf(n) + (OpenDeviceOf(n).empty() ? "" : "  (open)"));
    view_.ShowDeviceColumn(texts);
}

void PortSettingsDialogue::Swap() {
    // Whole side choices change places, port numbers included. Devices follow their numbers, and
    // the advanced choice is untouched.
    std::swap(choice_.side[0], choice_.side[1]);
    view_.ShowChoice(choice_);
    ShowDevice(0);
    ShowDevice(1);
}

// Nothing is applied or written, so edits to choice_ and devices_ stay in this object only.
void PortSettingsDialogue::Cancel() { view_.CloseWindow(); }

// Returns false as soon as the operator answers anything but Yes; it returns true when no question
// was needed or every answer was Yes.
bool PortSettingsDialogue::ConfirmUnusableDevices() {
    const auto ports = Ports();
    for (std::size_t k = 0; k < 2; ++k) {
        const classComm* p = ports[k];
        // Only ports that are open now can lose a working device, so closed ports are skipped.
        if (!p || !p->GetCommPortOpen()) continue;
        const int inUse = p->settings().portNumber;
        const int chosen = choice_.side[k].portNumber();
        // A move to another number is the operator's choice of that number's device as it stands
        // in the map; the question is for a new device typed or chosen for the number in use.
        if (chosen > 0 && chosen != inUse) continue;
        const std::string target = DeviceOf(inUse);
        std::string current = p->GetOpenDevice();
        // When the port reports no open device, the path loaded from the map stands for it.
        if (current.empty()) current = storedDevices_[inUse];
        if (target == current) continue;
        const PortDeviceState state = Check(target);
        // A present target needs no question; DeviceStatus already tells that OK will reopen the
        // port on it.
        if (state == PortDeviceState::Present) continue;
        const std::string com = "Com" + std::to_string(inUse);
        const std::string text = com + " is open on " + current + ".\r\n" + "The device " + target + " " +
                                 DeviceStateReason(state) + ".\r\n\r\n" + "Use it for " + com +
                                 " anyway? The port closes and stays closed until the device can be opened.";
        if (ShowMessage(links_.services.dialogs, {text, "Port Settings", MsgButtons::YesNo, MsgIcon::Question}) !=
            MsgAnswer::Yes)
            return false;
    }
    return true;
}

void PortSettingsDialogue::Apply(classComm& port, const PortSideChoice& side) const {
    // Changes a copy and hands it back once through setSettings, so every field changes together.
    CommSettings p = port.settings();
    // A list without a selection keeps the port object's value.
    if (side[PortList::PortNum] >= 0 && side[PortList::PortNum] < kMaxComPort)
        p.portNumber = static_cast<std::int16_t>(side.portNumber());
    if (const auto e = EntryAt(baudRates_, side[PortList::BaudRate]))
        if (const auto v = NumberOf(*e)) p.portSettings.baudRate = static_cast<std::int32_t>(*v);
    if (const auto e = EntryAt(dataBits_, side[PortList::DataBits]))
        if (const auto v = NumberOf(*e)) p.portSettings.dataBits = static_cast<std::int16_t>(*v);
    // Parity is stored as the first letter of the entry, so "Odd" becomes 'O'. These lists do not
    // depend on the mode, so false builds the same entries Load used.
    if (const auto e = EntryAt(PortListEntries(PortList::Parity, false), side[PortList::Parity]))
        p.portSettings.parity = (*e)[0];
    if (const auto e = EntryAt(PortListEntries(PortList::StopBits, false), side[PortList::StopBits]))
        if (const auto v = NumberOf(*e)) p.portSettings.stopBits = static_cast<std::int16_t>(*v);
    if (const auto e = EntryAt(PortListEntries(PortList::DtrEnable, false), side[PortList::DtrEnable]))
        p.dtrEnabled = *e == "Yes";
    // The check only confirms that the position is in the caption list; the position itself is
    // stored as the mode value.
    if (EntryAt(PortListEntries(PortList::TxMode, false), side[PortList::TxMode])) p.txModeValue = side[PortList::TxMode];
    // The advanced values go to every port passed here, so after OK both ports share them.
    const AdvancedPortChoice& a = choice_.advanced;
    p.ignoreDCD = a.ignoreDCD;
    p.dcdTimeoutTime = a.dcdTimeoutTime;
    p.syncChar = static_cast<std::int16_t>(a.syncChar);
    p.escChar = static_cast<std::int16_t>(a.escChar);
    p.ctsTimeoutTime = a.ctsTimeoutTime;
    if (const auto e = EntryAt(DmpBaudEntries(), a.dmpBaudPosition))
        if (const auto v = NumberOf(*e)) p.dmpBaudRate = static_cast<std::int32_t>(*v);
    port.setSettings(p);
}

void PortSettingsDialogue::OK() {
    const auto ports = Ports();
    // Without both port objects, OK does nothing and the window stays open.
    if (!ports[0] || !ports[1]) return;
    const int primaryPort = choice_.side[0].portNumber();
    const int secondaryPort = choice_.side[1].portNumber();
    // A side with no number chosen counts as its port's current number. A primary left blank on
    // Com2 with Com2 chosen for the secondary therefore fails.
    const int shownPrimary = primaryPort > 0 ? primaryPort : ports[0]->settings().portNumber;
    const int shownSecondary = secondaryPort > 0 ? secondaryPort : ports[1]->settings().portNumber;
    if (shownPrimary == shownSecondary) {
        ShowMessage(links_.services.dialogs, {"Primary and Secondary Com Ports must be different!",
                                              "Port Number Error", MsgButtons::OK, MsgIcon::Exclamation});
        return;
    }
    // A No to any question stops OK before any port changes, and the window stays open.
    if (!ConfirmUnusableDevices()) return;
    // A port that should be open but is not (its device lost, a reopen that failed) opens
    // again with what is chosen now. The devices go to the map before the ports reopen, so a
    // port whose device changed opens the new one before anything else is sent.
    ReassignPorts(
        *ports[0], *ports[1],
        [&] {
            Apply(*ports[0], choice_.side[0]);
            Apply(*ports[1], choice_.side[1]);
        },
        [&] {
            std::map<int, std::string> changed;
            for (const auto& [n, path] : devices_)
                if (storedDevices_[n] != path) changed[n] = path;
            std::string error;
            // A failed save is reported but does not undo the applied settings. The window still
            // closes.
            if (!WritePortDevices(MapFile(), changed, &error)) {
                ShowMessage(links_.services.dialogs,
                            {"Could not save the devices of the ports in " + MapFile() + "\r\n" + error, "Port Settings",
                             MsgButtons::OK, MsgIcon::Exclamation});
            }
        });
    view_.CloseWindow();
}

}  // namespace k45
