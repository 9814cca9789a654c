#pragma once
// The program's real serial device wrapped for the pseudo-terminal tests: counts the bytes
// that go through it and keeps the receive threshold last set.
#include <functional>
#include <string>

#include "support/forwarding_device.h"

namespace k45::test {

// The real device, counting what goes through it.
class CountingDevice : public ForwardingDevice {
public:
    explicit CountingDevice(SerialDevice& inner) : ForwardingDevice(inner) {}
    std::size_t written = 0;
    std::size_t read = 0;
    int threshold = 1;

    std::string readInput() override {
        std::string s = inner_.readInput();
        read += s.size();
        return s;
    }
    bool write(const std::string& bytes, std::string* e) override {
        const bool ok = inner_.write(bytes, e);
        if (ok) written += bytes.size();
        return ok;
    }
    void setReceiveThreshold(int n) override {
        threshold = n;
        inner_.setReceiveThreshold(n);
    }
};

}  // namespace k45::test
