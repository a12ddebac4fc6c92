/*
 * Forwards each call to the wrapped backend and returns its result unchanged; SetFeature and
 * GetFeature also write a log line. Logging is off until OpenLog has opened a file, and the calls
 * work the same either way. The wrapped backend is not owned and has to outlive this object.
 */
#include "app/LoggingBackend.h"

namespace vantor {

CLoggingHidBackend::CLoggingHidBackend(CHidBackend& inner_, const QString& file) : inner(&inner_)
{
    OpenLog(file);
}

int CLoggingHidBackend::OpenLog(const QString& file)
{
    // An empty name leaves a log that is already open running.
    if (file.isEmpty())
        return 0;
    // QFile does not take a new name while open. If the new file fails to open, the old log stays
    // closed and Write does nothing.
    log.close();
    log.setFileName(file);
    return log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) ? 1 : 0;
}

QByteArray CLoggingHidBackend::LogLine(const char* direction, const HidReport& report, bool ok)
{
    QByteArray line(direction);
    // Bytes are padded to two digits: direction "set" with bytes 7 and 0x1f gives "set 07 1f",
    // plus " failed" when `ok` is false.
    for (uint8_t byte : report)
        line += ' ' + QByteArray::number(byte, 16).rightJustified(2, '0');
    if (!ok)
        line += " failed";
    line += '\n';
    return line;
}

void CLoggingHidBackend::Write(const char* direction, const HidReport& report, bool ok)
{
    if (!log.isOpen())
        return;
    // Flushed line by line, so a killed process leaves a complete log.
    log.write(LogLine(direction, report, ok));
    log.flush();
}

int CLoggingHidBackend::ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out)
{
    return inner->ListInterfaces(cls, out);
}

HidHandle CLoggingHidBackend::Open(std::u16string_view path, OpenMode mode)
{
    return inner->Open(path, mode);
}

int CLoggingHidBackend::GetAttributes(HidHandle handle, HidAttributes& attributes)
{
    return inner->GetAttributes(handle, attributes);
}

int CLoggingHidBackend::GetProductString(HidHandle handle, std::u16string& text)
{
    return inner->GetProductString(handle, text);
}

int CLoggingHidBackend::GetManufacturerString(HidHandle handle, std::u16string& text)
{
    return inner->GetManufacturerString(handle, text);
}

int CLoggingHidBackend::SetFeature(HidHandle handle, const HidReport& report)
{
    const int ok = inner->SetFeature(handle, report);
    Write("set", report, ok == 1);
    return ok;
}

int CLoggingHidBackend::GetFeature(HidHandle handle, HidReport& report)
{
    // The call comes first because the line shows the bytes it filled in and whether it worked.
    const int ok = inner->GetFeature(handle, report);
    Write("get", report, ok == 1);
    return ok;
}

int CLoggingHidBackend::ReadInput(HidHandle handle, uint8_t* buffer, int length)
{
    return inner->ReadInput(handle, buffer, length);
}

void CLoggingHidBackend::Close(HidHandle handle)
{
    inner->Close(handle);
}

int CLoggingHidBackend::RegisterNotify(CDeviceEventSink* sink)
{
    return inner->RegisterNotify(sink);
}

int CLoggingHidBackend::UnregisterNotify()
{
    return inner->UnregisterNotify();
}

} // namespace vantor
