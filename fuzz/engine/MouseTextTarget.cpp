// Text files of a mouse as they come from disk: arbitrary bytes through the text reader. Nothing
// may crash; a refused text names its fault and changes nothing; an accepted one, set into a
// factory mouse and shown again, reads back and sets nothing more.
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "engine/MouseText.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vantor;
    if (size > 256 * 1024)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CMouseText parsed;
    TextError error;
    if (!parsed.Parse(text, error)) {
        if (error.what.isEmpty())
            std::abort();
        return 0;
    }
    static CRecordingPauser pauser;
    static CSimulatedHidBus noMice(nullptr);
    CIcKX41Vx image(noMice, pauser);
    image.SetModel(parsed.Header().modelCode);
    const std::vector<uint8_t> memory = FactoryMemory(parsed.Header().modelCode);
    for (int a = 0; a < image.imageSize && a < static_cast<int>(memory.size()); ++a)
        image.cells[static_cast<size_t>(a)] = {1, 0, memory[static_cast<size_t>(a)],
                                               memory[static_cast<size_t>(a)]};
    if (!parsed.SetInto(image, error)) {
        if (error.what.isEmpty())
            std::abort();
        for (const ImageCell& cell : image.cells)
            if (cell.dirty)
                std::abort();
        return 0;
    }
    const QString shown = WriteMouseText(image, parsed.Header(), MouseParts(image.Family()));
    CMouseText again;
    if (!again.Parse(shown, error))
        std::abort();
    const auto before = image.cells;
    if (!again.SetInto(image, error))
        std::abort();
    for (size_t a = 0; a < before.size(); ++a)
        if (before[a].value != image.cells[a].value)
            std::abort();
    return 0;
}
