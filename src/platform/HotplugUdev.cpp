#include "platform/HotplugMonitor.h"

#include <QSocketNotifier>
#include <libudev.h>

#include <cstring>

namespace vantor {

struct CHotplugMonitor::Impl
{
    CDeviceEventSink* sink = nullptr;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;

    void Drain()
    {
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            const char* action = udev_device_get_action(device);
            const char* node = udev_device_get_devnode(device);
            if (action && node) {
                const std::u16string path = ToU16(node);
                if (std::strcmp(action, "add") == 0)
                    sink->OnDeviceArrival(path);
                else if (std::strcmp(action, "remove") == 0)
                    sink->OnDeviceRemoval(path);
            }
            udev_device_unref(device);
        }
    }

    ~Impl()
    {
        notifier.reset();
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

CHotplugMonitor::CHotplugMonitor(CDeviceEventSink* sink) : impl(std::make_unique<Impl>())
{
    impl->sink = sink;
    impl->context = udev_new();
    if (!impl->context)
        return;
    impl->monitor = udev_monitor_new_from_netlink(impl->context, "udev");
    if (!impl->monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(impl->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(impl->monitor) < 0) {
        udev_monitor_unref(impl->monitor);
        impl->monitor = nullptr;
        return;
    }
    const int fd = udev_monitor_get_fd(impl->monitor);
    impl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, this,
                     [this] { impl->Drain(); });
}

CHotplugMonitor::~CHotplugMonitor() = default;

bool CHotplugMonitor::IsRunning() const
{
    return impl->monitor != nullptr && impl->notifier != nullptr;
}

} // namespace vantor
