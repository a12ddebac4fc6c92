// Library files as they come from disk: arbitrary bytes through the profile, macro and script
// readers, their entry checks and their appliers over a fresh image. Nothing may crash, and an
// applier may only store into the area it was asked to fill.
#include "device/IcKX41Vx.h"
#include "device/TransferLists.h"
#include "library/LibraryBrowser.h"
#include "library/MacroScriptFile.h"
#include "library/ProfileFile.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace vantor;

class CNoPauser : public CPauser
{
public:
    void Pause(int) override {}
};

class CSilentBoxes : public CMessageBoxes
{
public:
    int ShowBox(std::u16string_view, std::u16string_view, BoxIcon, BoxButtons, bool, bool) override
    {
        return kBoxOk;
    }
};

constexpr int kModels[] = {0x0603, 0x0703, 0x0801};

// Shared by all inputs of a run. The three libraries point at one temporary folder, which works
// because the files written there have different names.
struct Fixture
{
    Fixture()
    {
        folders.profileLibPath = dir.path();
        folders.macroLibPath = dir.path();
        folders.scriptLibPath = dir.path();
    }

    QTemporaryDir dir;
    LibraryFolders folders;
    CSimulatedHidBus bus;
    CNoPauser pauser;
    CSilentBoxes boxes;
};

// Needed before each applier: CheckStores takes every dirty cell for a store of the latest one, so
// marks left by an earlier applier would be blamed on the wrong area.
void Fresh(CIcKX41Vx& image, int model)
{
    image.Reset();
    image.SetModel(model);
}

// Clips the range to the image, so an address function may yield a range that is partly or wholly
// outside: from -2 with count 5 allows cells 0, 1 and 2.
void Allow(std::vector<bool>& allowed, int from, int count)
{
    for (int a = std::max(from, 0); a < from + count && a < kImageCells; ++a)
        allowed[static_cast<size_t>(a)] = true;
}

// Stops the run when a cell outside `allowed` changed.
void CheckStores(const CIcKX41Vx& image, const std::vector<bool>& allowed)
{
    // The dirty mark is the evidence of a store. Aborting is what makes the fuzzer report the
    // input and keep it.
    for (int a = 0; a < kImageCells; ++a)
        if (image.cells[static_cast<size_t>(a)].dirty && !allowed[static_cast<size_t>(a)])
            std::abort();
}

void AllowScript(std::vector<bool>& allowed, int family, int k)
{
    if (family != kKX63)
        Allow(allowed, ScriptModeAddress(k), 1);
    Allow(allowed, ScriptHeaderAddress(family, k), kScriptHeaderBytes);
    Allow(allowed, ScriptDataAddress(family, k), ScriptLengthLimit(family, k));
}

// p counts from 0 while the address functions take profiles from 1, hence p + 1. Scripts are not
// tied to a profile here, so those of the whole family are allowed.
std::vector<bool> ProfileArea(int family, int p)
{
    std::vector<bool> allowed(kImageCells, false);
    Allow(allowed, ProfileBase(family, p + 1), kProfileBlockSize);
    if (family != kKX63) {
        Allow(allowed, ProfileControl, 1);
        // One range covers all slots of the profile, which relies on their blocks lying one after
        // another from slot 0.
        Allow(allowed, MacroBlockAddress(family, p + 1, 0), kMacroSlots * kMacroBlockSize);
    }
    for (int k = 0; k < ScriptCount(family); ++k)
        AllowScript(allowed, family, k);
    return allowed;
}

// The areas each operation may fill, worked out once per model, profile, slot and script.
struct Areas
{
    std::vector<bool> profile;
    std::vector<bool> macro;
    std::vector<bool> script;
};

const Areas& AreasFor(int modelIndex, int p, int s, int k)
{
    // One entry for each of the 486 combinations. The index is a mixed-radix number: model 2, p 1,
    // s 4, k 7 gives ((2 * 3 + 1) * 6 + 4) * 9 + 7 = 421, and the largest is 485.
    static std::vector<Areas> cache(3 * 3 * 6 * 9);
    Areas& areas = cache[static_cast<size_t>(((modelIndex * 3 + p) * 6 + s) * 9 + k)];
    // An empty vector marks an entry not worked out yet; ProfileArea returns kImageCells elements,
    // so a filled entry is not computed again.
    if (areas.profile.empty()) {
        const int family = FamilyOf(kModels[modelIndex]);
        areas.profile = ProfileArea(family, p);
        areas.macro.assign(kImageCells, false);
        Allow(areas.macro, MacroBlockAddress(family, p + 1, s), kMacroBlockSize);
        areas.script.assign(kImageCells, false);
        // When k is no script of this family the area stays all false, and any store by the script
        // applier then stops the run.
        if (IsScript(family, k))
            AllowScript(areas.script, family, k);
    }
    return areas;
}

void WriteFile(const QString& path, const uint8_t* data, size_t size)
{
    // Truncating matters because the same names are reused for each input; a shorter one would
    // otherwise keep the tail of the last.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    // The first two bytes select the case and the rest is the file content, which may be empty.
    if (size < 2)
        return 0;
    // Bytes 7 and 20, for example, select model index 1 and p = 2, then s = 2 and k = 3.
    const int model = kModels[data[0] % 3];
    const Areas& areas = AreasFor(data[0] % 3, (data[0] / 3) % 3, data[1] % 6, (data[1] / 6) % 9);
    const int family = FamilyOf(model);
    const int p = (data[0] / 3) % 3;
    const int s = data[1] % 6;
    const int k = (data[1] / 6) % 9; // 8: no script of any model
    data += 2;
    size -= 2;

    CIcKX41Vx image(fixture.bus, fixture.pauser);
    TransferState state;
    state.editImage = &image;
    LibraryFileBuffer buffer;

    // Straight into the appliers, whatever the readers would say.
    const size_t raw = std::min(size, buffer.bytes.size());
    auto fillRaw = [&] {
        std::memcpy(buffer.bytes.data(), data, raw);
        buffer.length = static_cast<int>(raw);
    };
    fillRaw();
    // The same raw bytes go to all three appliers, whichever kind of file they resemble.
    Fresh(image, model);
    ApplyProfileFile(buffer, image, p, state);
    CheckStores(image, areas.profile);

    Fresh(image, model);
    ApplyMacroFile(buffer, image, p, s);
    CheckStores(image, areas.macro);

    Fresh(image, model);
    ApplyScriptFile(buffer, image, k);
    CheckStores(image, areas.script);

    // Through the files, their readers and entry checks.
    const QString& folder = fixture.dir.path();
    for (const char* name : {"f.pof", "m.mac", "s.sh"})
        WriteFile(JoinPath(folder, name), data, size);
    QString entry;
    // The results are ignored on purpose: the checks only have to survive the content.
    MacroEntryCheck(folder, "m.mac", entry);
    ScriptEntryCheck(folder, "s.sh", entry);

    // Each reader gets the shared buffer to fill, and the applier runs only when the reader
    // accepted the file. The stores are held to the same areas as in the raw pass.
    if (ReadProfileFile(fixture.folders, {true, false, 5, "f"}, family, buffer, fixture.boxes)) {
        Fresh(image, model);
        ApplyProfileFile(buffer, image, p, state);
        CheckStores(image, areas.profile);
    }
    if (ReadMacroFile(fixture.folders, {0, "m (0 bytes)"}, buffer, fixture.boxes)) {
        Fresh(image, model);
        ApplyMacroFile(buffer, image, p, s);
        CheckStores(image, areas.macro);
    }
    if (ReadScriptFile(fixture.folders, {0, "s (0 bytes)"}, buffer, fixture.boxes)) {
        Fresh(image, model);
        ApplyScriptFile(buffer, image, k);
        CheckStores(image, areas.script);
    }
    return 0;
}
