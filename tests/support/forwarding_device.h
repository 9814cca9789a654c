#pragma once
// A serial device that passes every call to the device it wraps: the base of the tests' devices
// that change only some of what goes through (faults on the line, a far end's answer delay, a
// count of the bytes), so that everything else, what the device says of its pace among it, is
// what the wrapped device says.
#include <functional>
#include <string>
#include <utility>

#include "platform/serial_device.h"

namespace k45::test {

class ForwardingDevice : public SerialDevice {
public:
    explicit ForwardingDevice(SerialDevice& inner) : inner_(inner) {}

    void setPortNumber(int n) override { inner_.setPortNumber(n); }
    int portNumber() const override { return inner_.portNumber(); }
    bool setSettings(const PortSettings& s, std::string* e) override { return inner_.setSettings(s, e); }
    PortSettings settings() const override { return inner_.settings(); }
    bool open(std::string* e) override { return inner_.open(e); }
    void drainOutput() override { inner_.drainOutput(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    bool pacesData() const override { return inner_.pacesData(); }
    std::string deviceName() const override { return inner_.deviceName(); }
    void setBufferSizes(int i, int o) override { inner_.setBufferSizes(i, o); }
    int outputBufferSize() const override { return inner_.outputBufferSize(); }
    bool setRts(bool on, std::string* e) override { return inner_.setRts(on, e); }
    bool rts() const override { return inner_.rts(); }
    bool setDtr(bool on, std::string* e) override { return inner_.setDtr(on, e); }
    bool dtr() const override { return inner_.dtr(); }
    bool setHandshaking(int m, std::string* e) override { return inner_.setHandshaking(m, e); }
    int handshaking() const override { return inner_.handshaking(); }
    bool cts() const override { return inner_.cts(); }
    bool dsr() const override { return inner_.dsr(); }
    bool cd() const override { return inner_.cd(); }
    bool setBreak(bool on, std::string* e) override { return inner_.setBreak(on, e); }
    std::string readInput() override { return inner_.readInput(); }
    bool write(const std::string& bytes, std::string* e) override { return inner_.write(bytes, e); }
    int outputCount() const override { return inner_.outputCount(); }
    void setReceiveThreshold(int bytes) override { inner_.setReceiveThreshold(bytes); }
    int inputCount() const override { return inner_.inputCount(); }
    void setEventHandler(std::function<void(int)> handler) override { inner_.setEventHandler(std::move(handler)); }
    std::string deviceLostReason() const override { return inner_.deviceLostReason(); }

protected:
    SerialDevice& inner_;
};

}  // namespace k45::test
