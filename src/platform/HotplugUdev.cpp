/*
 * Watches hidraw nodes through libudev and reads their report descriptors from sysfs. The
 * monitor's socket wakes a QSocketNotifier, whose signal drains the queued events; each add or
 * remove passes through a CMouseNodeFilter, which decides whether the sink hears of it. Nodes
 * already present are noted in the filter at start, without telling the sink. The same descriptor
 * reader also serves ReadNodeReportDescriptor, which the backend's listing uses and which works
 * without a monitor.
 */
#include "platform/HidapiCalls.h"
#include "platform/HotplugMonitor.h"
#include "platform/MouseNodeFilter.h"

#include <QSocketNotifier>
#include <libudev.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace vantor {

namespace {

// The kernel refuses report descriptors longer than this.
constexpr size_t kMaxDescriptorBytes = 4096;

// The report descriptor of a hidraw node's HID device, from its report_descriptor file in sysfs,
// which any user may read.
int ReadDescriptorOf(udev_device* node, std::vector<uint8_t>& descriptor)
{
    descriptor.clear();
    // The parent belongs to the node and is not referenced separately, so it must not be
    // unreferenced here.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    const char* sysPath = hid ? udev_device_get_syspath(hid) : nullptr;
    if (!sysPath)
        return 0;
    const std::string file = std::string(sysPath) + "/report_descriptor";
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return 0;
    // The extra byte tells a descriptor of exactly the limit from a longer one: 4096 bytes read
    // are accepted, while 4097 mean the file goes on, and it is rejected rather than cut.
    descriptor.resize(kMaxDescriptorBytes + 1);
    const size_t got = std::fread(descriptor.data(), 1, descriptor.size(), in);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || got == 0 || got > kMaxDescriptorBytes) {
        descriptor.clear();
        return 0;
    }
    descriptor.resize(got);
    return 1;
}

// Whether the sink may care for the node's device, by the ids udev keeps for its HID device
// ("HID_ID=0003:00003A1D:00000066": bus, vendor, product); a node without them may be anything.
bool Wanted(udev_device* node, const CDeviceEventSink& sink)
{
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    const char* ids = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
    unsigned bus = 0;
    unsigned vendor = 0;
    unsigned product = 0;
    // The range checks come before the narrowing casts: a vendor of 0x13A1D would otherwise be cut
    // to 0x3A1D and pass for another device. Ids that cannot be used count as wanted.
    if (!ids || std::sscanf(ids, "%x:%x:%x", &bus, &vendor, &product) != 3 || vendor > 0xFFFF ||
        product > 0xFFFF)
        return true;
    return sink.IsCandidate(static_cast<uint16_t>(vendor), static_cast<uint16_t>(product));
}

} // namespace

int ReadNodeReportDescriptor(const char* path, std::vector<uint8_t>& descriptor)
{
    descriptor.clear();
    struct stat status = {};
    // Only a character device has a device number that udev can look up as type 'c'. stat follows
    // symbolic links, so a link to a node works too, and the node itself is not opened.
    if (!path || ::stat(path, &status) != 0 || !S_ISCHR(status.st_mode))
        return 0;
    udev* context = udev_new();
    if (!context)
        return 0;
    int result = 0;
    if (udev_device* node = udev_device_new_from_devnum(context, 'c', status.st_rdev)) {
        result = ReadDescriptorOf(node, descriptor);
        udev_device_unref(node);
    }
    udev_unref(context);
    return result;
}

// Owns the udev objects, each of which stays null if the constructor stops early. The sink is not
// owned and must outlive the monitor.
struct CHotplugMonitor::Impl
{
    CDeviceEventSink* sink = nullptr;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    CMouseNodeFilter filter;

    // The nodes present now, so that the removal of a mouse node present at start is told.
    void NotePresentNodes()
    {
        udev_enumerate* list = udev_enumerate_new(context);
        if (!list)
            return;
        if (udev_enumerate_add_match_subsystem(list, "hidraw") >= 0 &&
            udev_enumerate_scan_devices(list) >= 0) {
            udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list))
            {
                udev_device* device =
                    udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
                if (!device)
                    continue;
                // A device without a node is skipped, since the filter knows nodes by their path.
                if (const char* node = udev_device_get_devnode(device)) {
                    std::vector<uint8_t> descriptor;
                    const int read = ReadDescriptorOf(device, descriptor);
                    filter.Present(ToU16(node), Wanted(device, *sink),
                                   read == 1 ? &descriptor : nullptr);
                }
                udev_device_unref(device);
            }
        }
        udev_enumerate_unref(list);
    }

    // One wake-up may stand for several queued events, so this reads until the monitor has none
    // left. Actions other than add and remove are ignored.
    void Drain()
    {
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            const char* action = udev_device_get_action(device);
            const char* node = udev_device_get_devnode(device);
            if (action && node) {
                const std::u16string path = ToU16(node);
                if (std::strcmp(action, "add") == 0) {
                    std::vector<uint8_t> descriptor;
                    const int read = ReadDescriptorOf(device, descriptor);
                    if (filter.Arrived(path, Wanted(device, *sink),
                                       read == 1 ? &descriptor : nullptr))
                        sink->OnDeviceArrival(path);
                } else if (std::strcmp(action, "remove") == 0) {
                    // Only the path is used here, because the sysfs files of a removed node are
                    // gone; the filter remembers whether it could be a mouse.
                    if (filter.Removed(path))
                        sink->OnDeviceRemoval(path);
                }
            }
            udev_device_unref(device);
        }
    }

    ~Impl()
    {
        // The notifier watches the descriptor that the monitor owns, so it has to go before the
        // monitor closes it.
        notifier.reset();
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

CHotplugMonitor::CHotplugMonitor(CDeviceEventSink* sink) : impl(std::make_unique<Impl>())
{
    // Needed before NotePresentNodes, which asks the sink about each node it finds. The sink must
    // not be null; RegisterNotify checks that beforehand.
    impl->sink = sink;
    impl->context = udev_new();
    if (!impl->context)
        return;
    // The "udev" source delivers events after the udev daemon has handled them, so its rules for
    // the node have been applied by then.
    impl->monitor = udev_monitor_new_from_netlink(impl->context, "udev");
    if (!impl->monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(impl->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(impl->monitor) < 0) {
        udev_monitor_unref(impl->monitor);
        // Cleared so that IsRunning answers false and the destructor does not release the monitor
        // twice.
        impl->monitor = nullptr;
        return;
    }
    // Receiving is enabled before this scan, so a node that appears meanwhile is queued for Drain.
    // With the scan first, a node added between the two steps would be missed.
    impl->NotePresentNodes();
    const int fd = udev_monitor_get_fd(impl->monitor);
    impl->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, this,
                     [this] { impl->Drain(); });
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
CHotplugMonitor::~CHotplugMonitor() = default;

bool CHotplugMonitor::IsRunning() const
{
    return impl->monitor != nullptr && impl->notifier != nullptr;
}

} // namespace vantor
