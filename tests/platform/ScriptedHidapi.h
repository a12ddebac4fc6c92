/*
 * Stands between CHidapiBackend and the C library so that tests run without devices. A test fills
 * the script fields, drives the backend, and then reads the counters and recorded calls. Enumerate
 * and OpenPath give out pointers into objects kept in two maps, keyed by those same pointers;
 * FreeEnumeration and Close erase them, and the destructor expects both maps to be empty. Queued
 * results are used up one per call, after which each call falls back to its default.
 */
#pragma once

// A scripted stand-in for hidapi's C calls: it lists the nodes a test gives it, answers feature
// reports from a script, records every call, and fails the test when a list or device given out
// is not given back exactly once.
#include "platform/HidapiBackend.h"
#include "platform/HidapiCalls.h"

#include <hidapi.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vantor {

// One entry of hidapi's enumeration.
struct ScriptedEntry
{
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t release = 0;
    std::wstring product;
    std::wstring manufacturer;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = -1;
};

// What one hid_get_feature_report call returns and writes into the buffer.
struct ScriptedReply
{
    // Independent of bytes: the bytes are written even when the result is an error or a different
    // count.
    int result = -1;
    std::vector<uint8_t> bytes;
};

class CScriptedHidapi : public CHidapiCalls
{
public:
    // Runs when the owning backend lets go of the script, so it also checks the backend's own
    // cleanup. If Init failed or was never called, no Exit may have happened.
    ~CScriptedHidapi() override
    {
        EXPECT_TRUE(lists.empty()) << "an enumeration was never freed";
        EXPECT_TRUE(devices.empty()) << "a device was never closed";
        // The library is finished exactly when it was started.
        EXPECT_EQ(exits, inits == 1 && initResult == 0 ? 1 : 0);
    }

    // The script.
    int initResult = 0;
    // Used for listing and for opening, and may be changed between calls to plug or unplug
    // devices.
    std::vector<ScriptedEntry> entries;
    bool listingFails = false;
    // A failed listing and an empty one both return null, so this text and the next are all that
    // tells them apart.
    const wchar_t* failureText = L"Couldn't create udev context";
    const wchar_t* emptyText = L"No HID devices found in the system.";
    std::map<std::string, std::vector<uint8_t>> descriptors;
    // Paths that are refused even when they are listed in entries.
    std::vector<std::string> unopenable;
    std::deque<ScriptedReply> fetchReplies; // when empty, a fetch fails with -1
    std::deque<int> sendResults;            // when empty, a send takes the whole report
    std::deque<int> readResults;            // when empty, an input read finds nothing
    bool deviceInfoFails = false;

    // What happened.
    int inits = 0;
    int exits = 0;
    int enumerations = 0;
    // Leaves out calls with null, which free nothing.
    int frees = 0;
    // Includes attempts that failed, since the path is noted before it is looked up.
    std::vector<std::string> openedPaths;
    int closes = 0;
    std::vector<std::vector<uint8_t>> sent;
    struct Fetch
    {
        // The first byte of the buffer as the caller passed it in, where hidapi expects the report
        // id.
        uint8_t reportId;
        size_t length;
    };
    std::vector<Fetch> fetches;
    std::vector<std::string> descriptorReads;

    int Init() override
    {
        ++inits;
        return initResult;
    }
    int Exit() override
    {
        ++exits;
        return 0;
    }
    hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId) override
    {
        ++enumerations;
        // Zero for both ids is hidapi's way to ask for every device, so the backend has to do its
        // own filtering.
        EXPECT_EQ(vendorId, 0);
        EXPECT_EQ(productId, 0);
        lastError = L"Success";
        if (listingFails) {
            lastError = failureText;
            return nullptr;
        }
        if (entries.empty()) {
            lastError = emptyText;
            return nullptr;
        }
        auto list = std::make_unique<List>();
        // The list gets its own copy, so a test can change entries while the backend still holds
        // the list.
        list->entries = entries;
        // Sized before any node is filled, because the next pointers would dangle if the vector
        // grew afterwards.
        list->infos.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            Fill(list->infos[i], list->entries[i],
                 i + 1 < entries.size() ? &list->infos[i + 1] : nullptr);
        // Taken before the list is moved into the map. Moving the unique_ptr leaves the nodes
        // where they are, so the address stays valid as pointer and as key.
        hid_device_info* head = list->infos.data();
        lists.emplace(head, std::move(list));
        return head;
    }
    void FreeEnumeration(hid_device_info* list) override
    {
        if (!list)
            return;
        ++frees;
        // Erasing destroys the nodes and their strings. A second free, or a pointer from
        // elsewhere, erases nothing and fails the test.
        EXPECT_EQ(lists.erase(list), 1u) << "freed a list that was not given out";
    }
    hid_device_* OpenPath(const char* path) override
    {
        openedPaths.push_back(path);
        for (const std::string& refused : unopenable)
            if (refused == path)
                return nullptr;
        // The first entry with this path wins, so when several collections share a node, the
        // device info is that of the first one.
        for (const ScriptedEntry& entry : entries) {
            if (entry.path != path)
                continue;
            auto device = std::make_unique<Device>();
            device->entry = entry;
            Fill(device->info, device->entry, nullptr);
            // The address serves only as a key for the map and is never used as a real
            // hid_device_.
            auto* handle = reinterpret_cast<hid_device_*>(device.get());
            devices.emplace(handle, std::move(device));
            return handle;
        }
        return nullptr;
    }
    hid_device_info* GetDeviceInfo(hid_device_* device) override
    {
        auto it = devices.find(device);
        EXPECT_NE(it, devices.end());
        // A failed EXPECT does not end the call, so an unknown device still has to be turned away
        // before the iterator is used.
        if (it == devices.end() || deviceInfoFails)
            return nullptr;
        return &it->second->info;
    }
    int SendFeatureReport(hid_device_* device, const unsigned char* data, size_t length) override
    {
        EXPECT_EQ(devices.count(device), 1u);
        // Recorded before the result is chosen, so sends that are scripted to fail show up here
        // too.
        sent.emplace_back(data, data + length);
        if (sendResults.empty())
            return static_cast<int>(length);
        const int result = sendResults.front();
        sendResults.pop_front();
        return result;
    }
    int GetFeatureReport(hid_device_* device, unsigned char* data, size_t length) override
    {
        EXPECT_EQ(devices.count(device), 1u);
        // Has to come before the reply is copied in, which overwrites the report id in data[0].
        fetches.push_back({data[0], length});
        if (fetchReplies.empty())
            return -1;
        const ScriptedReply reply = fetchReplies.front();
        fetchReplies.pop_front();
        // Bounded by both sizes: a long reply is cut to the buffer, and a short one leaves the
        // rest of the buffer as it was.
        for (size_t i = 0; i < reply.bytes.size() && i < length; ++i)
            data[i] = reply.bytes[i];
        return reply.result;
    }
    int ReadTimeout(hid_device_* device, unsigned char* data, size_t length, int ms) override
    {
        EXPECT_EQ(devices.count(device), 1u);
        // The backend may only poll for input here and must not wait for it.
        EXPECT_EQ(ms, 0);
        if (readResults.empty())
            return 0;
        const int result = readResults.front();
        readResults.pop_front();
        // A result of 3 writes A0 A1 A2; zero or a negative result writes nothing.
        for (int i = 0; i < result && static_cast<size_t>(i) < length; ++i)
            data[i] = static_cast<unsigned char>(0xA0 + i);
        return result;
    }
    void Close(hid_device_* device) override
    {
        ++closes;
        EXPECT_EQ(devices.erase(device), 1u) << "closed a device that was not open";
    }
    const wchar_t* Error(hid_device_* device) override
    {
        // Null asks hidapi for the error that belongs to no particular device, and only Enumerate
        // sets that text here.
        EXPECT_EQ(device, nullptr);
        return lastError;
    }
    int ReadReportDescriptor(const char* path, std::vector<uint8_t>& descriptor) override
    {
        descriptorReads.push_back(path);
        auto it = descriptors.find(path);
        // A path without a scripted descriptor counts as unreadable, and the caller's vector is
        // left untouched.
        if (it == descriptors.end())
            return 0;
        descriptor = it->second;
        return 1;
    }

    size_t OpenDevices() const { return devices.size(); }

private:
    // The nodes in infos point into the strings of entries, so the two must live and die together.
    struct List
    {
        std::vector<ScriptedEntry> entries;
        std::vector<hid_device_info> infos;
    };
    struct Device
    {
        ScriptedEntry entry;
        hid_device_info info{};
    };

    static void Fill(hid_device_info& info, ScriptedEntry& entry, hid_device_info* next)
    {
        info = {};
        // Borrows the string's buffer instead of copying it, so the entry must neither move nor
        // change while the node is in use.
        info.path = entry.path.data();
        info.vendor_id = entry.vendorId;
        info.product_id = entry.productId;
        info.release_number = entry.release;
        // hidapi gives no string at all for a device without one.
        info.product_string = entry.product.empty() ? nullptr : entry.product.data();
        info.manufacturer_string = entry.manufacturer.empty() ? nullptr : entry.manufacturer.data();
        info.usage_page = entry.usagePage;
        info.usage = entry.usage;
        info.interface_number = entry.interfaceNumber;
        info.next = next;
    }

    const wchar_t* lastError = L"Success";
    std::map<hid_device_info*, std::unique_ptr<List>> lists;
    std::map<hid_device_*, std::unique_ptr<Device>> devices;
};

// The real backend on scripted calls; `hidapi` is set to the script, which the backend owns.
inline std::unique_ptr<CHidapiBackend> MakeScriptedBackend(CScriptedHidapi*& hidapi,
                                                           int initResult = 0)
{
    auto owned = std::make_unique<CScriptedHidapi>();
    // Valid only while the returned backend lives, since the backend owns the script from here on.
    hidapi = owned.get();
    // Set before the backend is built, so that it already holds if construction calls Init.
    hidapi->initResult = initResult;
    return std::make_unique<CHidapiBackend>(std::move(owned));
}

} // namespace vantor
