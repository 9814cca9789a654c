/*
 * Owns the two serial port objects, primary and secondary, together with the receive message
 * tables they share, their serial devices and their polling timers. InitCommCtrls binds each port
 * to its device and timer after construction, and the destructor releases the ports before
 * anything they use. The file also builds the device factory that maps port numbers through the
 * map file, the text of the hover tip on the port panel, and the saving of missing entries in the
 * device map.
 */
#include "frame/ui/port_objects.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "wiring/app_context.h"
#include "model/app_state.h"
#include "platform/dialogs.h"
#include "platform/port_devices.h"
#include "platform/profile.h"
#include "platform/qt/qt_serial_device.h"
#include "platform/qt/qt_text.h"

namespace k45 {

// Devices are made only when the factory is not empty, with index 0 for the primary port and 1 for
// the secondary. Without a factory both stay null, and InitCommCtrls then hands null devices to
// the ports.
PortObjects::PortObjects(const ModeFlags& modes, const LocaleInfo& locale, Scheduler& scheduler, Dialogs& dialogs,
                         const SerialDeviceFactory& makeDevice)
    : tables_(std::make_unique<RxMessageTables>()) {
    if (makeDevice) {
        primaryDevice_ = makeDevice(0);
        secondaryDevice_ = makeDevice(1);
    }
    timerPrimaryPolling_ = scheduler.createTimer();
    timerSecondaryPolling_ = scheduler.createTimer();
    // tables_ is created in the initializer list, before either port, so the reference both ports
    // receive already points at a live object.
    primary_ = std::make_unique<classComm>(modes, locale, scheduler, dialogs, *tables_);
    secondary_ = std::make_unique<classComm>(modes, locale, scheduler, dialogs, *tables_);
    // A device that moves from one port to the other keeps its radio's keying.
    primary_->modemLine().ShareRadios(secondary_->modemLine());
}

// The destructor body runs before any member is destroyed, so the ports are released while their
// devices, timers and tables still exist.
PortObjects::~PortObjects() {
    // Releasing a port object closes its port and unbinds its device and timer.
    primary_.reset();
    secondary_.reset();
}

// The factory ignores its index. Each device reads the map file again whenever its resolver runs.
// Both lambdas capture `files` by reference, so it must outlive every device made.
SerialDeviceFactory RealSerialDevices(const FilePlaces& files) {
    return [&files](int) -> std::shared_ptr<SerialDevice> {
        return std::make_shared<QtSerialDevice>(QtSerialDevice::DeviceResolver(
            [&files](int portNumber) { return MappedPortDevice(PortDeviceMapFile(files.places), portNumber); }));
    };
}

// A null port adds no line, and "\n" goes only between lines. For example: "Primary: Com1, open"
// when the open device name is empty, and then "Secondary: Com2, closed (opens <mapped device>)".
std::string PortDevicesText(const classComm* primary, const classComm* secondary, const std::string& mapFile) {
    std::string text;
    auto line = [&](const char* role, const classComm* port) {
        if (!port) return;
        if (!text.empty()) text += "\n";
        text += std::string(role) + ": Com" + std::to_string(port->settings().portNumber);
        if (port->GetCommPortOpen()) {
            const std::string device = port->GetOpenDevice();
            text += device.empty() ? ", open" : ", open on " + device;
        } else {
            text += ", closed (opens " + MappedPortDevice(mapFile, port->settings().portNumber) + ")";
        }
    };
    line("Primary", primary);
    line("Secondary", secondary);
    return text;
}

namespace {

class PortDevicesTip : public QObject {
public:
    // The panel is the QObject parent, so the filter is deleted along with the panel.
    PortDevicesTip(QWidget& panel, const AppContext& ctx) : QObject(&panel), ctx_(ctx) {}

protected:
    // The text is rebuilt on every hover, so it shows the ports' state at that moment. Returning
    // true suppresses the panel's own tooltip, and every other event passes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* panel = static_cast<QWidget*>(watched);
        const std::string text = PortDevicesText(ctx_.ports.classCommPrimary, ctx_.ports.classCommSecondary,
                                                 PortDeviceMapFile(ctx_.state.places));
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QText(text), panel);
        return true;
    }

private:
    const AppContext& ctx_;
};

}  // namespace

void ShowPortDevicesOnHover(QWidget& panel, const AppContext& ctx) {
    panel.installEventFilter(new PortDevicesTip(panel, ctx));
}

// Succeeds silently. On failure a message appears only when dialogs is given and
// ProfileBatch::find finds nothing for the map file.
void PortObjects::SaveDeviceMap(const std::string& mapFile, Dialogs* dialogs) {
    std::string error;
    if (AddMissingPortDevices(mapFile, {primary_->settings().portNumber, secondary_->settings().portNumber}, &error))
        return;
    if (dialogs && !ProfileBatch::find(mapFile))
        dialogs->messageBox("Could not save the serial device map in " + mapFile + "\r\n" + error, {}, MsgButtons::OK,
                            MsgIcon::Critical);
}

// Must follow construction. The primary port gets the arguments 0 and 1, the secondary 1 and 2.
void PortObjects::InitCommCtrls() {
    primary_->InitCommCtrl(primaryDevice_.get(), 0, 1, timerPrimaryPolling_.get());
    secondary_->InitCommCtrl(secondaryDevice_.get(), 1, 2, timerSecondaryPolling_.get());
}

}  // namespace k45
