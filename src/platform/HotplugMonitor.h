#pragma once

#include "platform/HidBackend.h"

#include <QObject>
#include <memory>

namespace vantor {

// Watches the machine for HID interfaces coming and going and tells a sink on the main thread:
// a libudev monitor on the hidraw subsystem on Linux, device-interface notifications on Windows.
class CHotplugMonitor : public QObject
{
    Q_OBJECT
public:
    explicit CHotplugMonitor(CDeviceEventSink* sink);
    ~CHotplugMonitor() override;

    bool IsRunning() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace vantor
