// Library files as they come from disk: arbitrary bytes through the profile, macro and script
// readers, their entry checks and their appliers over a fresh image, all in memory. Nothing may
// crash, a reader that accepts keeps exactly the file image it checked, and an applier may only
// store into the area it was asked to fill.
#include "device/IcKX41Vx.h"
#include "device/TransferLists.h"
#include "library/LibraryBrowser.h"
#include "library/MacroScriptFile.h"
#include "library/ProfileFile.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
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

struct Fixture
{
    Fixture()
    {
        for (int model : kModels) {
            images.push_back(std::make_unique<CIcKX41Vx>(bus, pauser));
            images.back()->Reset();
            images.back()->SetModel(model);
        }
    }
    CSimulatedHidBus bus;
    CNoPauser pauser;
    CSilentBoxes boxes;
    std::vector<std::unique_ptr<CIcKX41Vx>> images;
};

// The fresh image of each model: after every applier the cells it stored are checked and put
// back, so that the next one starts from a fresh image again without a pass over the whole
// image for that. The checks leave out the fuzzer's coverage: they are not the code under test.

void Allow(std::vector<bool>& allowed, int from, int count)
{
    for (int a = std::max(from, 0); a < from + count && a < kImageCells; ++a)
        allowed[static_cast<size_t>(a)] = true;
}

#if defined(__clang__)
#define VANTOR_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VANTOR_NO_COVERAGE
#endif

// Stops the run when a cell outside `allowed` changed, and puts every cell back as fresh.
VANTOR_NO_COVERAGE void CheckStores(CIcKX41Vx& image, const std::vector<bool>& allowed)
{
    ImageCell* cells = image.cells.data();
    for (int a = 0; a < kImageCells; ++a) {
        ImageCell& cell = cells[a];
        if (cell.dirty && !allowed[static_cast<size_t>(a)])
            std::abort();
        if (cell.dirty || cell.loaded || cell.value != 0 || cell.mouse != 0)
            cell = ImageCell{};
    }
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

// Stops the run when an accepted file image is not the first `length` bytes of the input.
void CheckImage(const LibraryFileBuffer& buffer, int length, const uint8_t* data, size_t size)
{
    if (buffer.length != length || length < 0 || static_cast<size_t>(length) > size ||
        std::memcmp(buffer.bytes.data(), data, static_cast<size_t>(length)) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size < 2)
        return 0;
    const int modelIndex = data[0] % 3;
    const int model = kModels[modelIndex];
    const Areas& areas = AreasFor(modelIndex, (data[0] / 3) % 3, data[1] % 6, (data[1] / 6) % 9);
    const int family = FamilyOf(model);
    const int p = (data[0] / 3) % 3;
    const int s = data[1] % 6;
    const int k = (data[1] / 6) % 9; // 8: no script of any model
    data += 2;
    size -= 2;

    CIcKX41Vx& image = *fixture.images[static_cast<size_t>(modelIndex)];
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
    ApplyProfileFile(buffer, image, p, state);
    CheckStores(image, areas.profile);

    ApplyMacroFile(buffer, image, p, s);
    CheckStores(image, areas.macro);

    ApplyScriptFile(buffer, image, k);
    CheckStores(image, areas.script);

    // Through the readers and entry checks, as the disk wrappers hand them the file's bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int count = static_cast<int>(std::min<size_t>(size, 16));
    QString entry;
    const int macroListed = MacroEntryOfHeader("m.mac", data, count, entry);
    if (macroListed && (size < 6 || entry != QStringLiteral("m (%1 bytes)").arg(data[3])))
        std::abort();
    ScriptEntryOfHeader("s.sh", data, count, entry);

    if (ParseProfileFile(bytes, family, buffer, fixture.boxes)) {
        CheckImage(buffer, 7 + data[3] + 256 * data[4], data, size);
        ApplyProfileFile(buffer, image, p, state);
        CheckStores(image, areas.profile);
    }
    if (ParseMacroFile(bytes, buffer, fixture.boxes)) {
        // A macro the reader takes is one the list shows.
        if (!macroListed)
            std::abort();
        CheckImage(buffer, 6 + data[3], data, size);
        ApplyMacroFile(buffer, image, p, s);
        CheckStores(image, areas.macro);
    }
    if (ParseScriptFile(bytes, buffer, fixture.boxes)) {
        CheckImage(buffer, 7 + data[3] + 256 * (data[4] & 7), data, size);
        ApplyScriptFile(buffer, image, k);
        CheckStores(image, areas.script);
    }
    return 0;
}
