#pragma once

#include "platform/HidBackend.h"

#include <QFile>
#include <QString>

namespace vantor {

// A HID backend that passes everything to another one and appends every feature report exchange
// to a text file: "set" or "get", then the six bytes in hex.
class CLoggingHidBackend : public CHidBackend
{
public:
    CLoggingHidBackend(CHidBackend& inner, const QString& file = {});
    // Starts appending to `file` (nothing for an empty name); 1 when the file is open.
    int OpenLog(const QString& file);
    bool IsLogging() const { return log.isOpen(); }

    int IsAvailable() const override { return inner->IsAvailable(); }
    int ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out) override;
    HidHandle Open(std::u16string_view path, OpenMode mode) override;
    int GetAttributes(HidHandle handle, HidAttributes& attributes) override;
    int GetProductString(HidHandle handle, std::u16string& text) override;
    int GetManufacturerString(HidHandle handle, std::u16string& text) override;
    int SetFeature(HidHandle handle, const HidReport& report) override;
    int GetFeature(HidHandle handle, HidReport& report) override;
    int ReadInput(HidHandle handle, uint8_t* buffer, int length) override;
    void Close(HidHandle handle) override;
    int RegisterNotify(CDeviceEventSink* sink) override;
    int UnregisterNotify() override;

    // One log line of an exchange.
    static QByteArray LogLine(const char* direction, const HidReport& report, bool ok);

private:
    void Write(const char* direction, const HidReport& report, bool ok);

    CHidBackend* inner;
    QFile log;
};

} // namespace vantor
