// Scans of large library folders: 10,000 macro files (each opened for its header) and 10,000
// profile files (filed by name alone).
#include "library/LibraryBrowser.h"
#include "messages/MessageCatalogue.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vantor;

constexpr int kFiles = 10000;

// Answers at once without showing anything, so a box raised during a scan cannot hold up the
// timing.
class CSilentBoxes : public CMessageBoxes
{
public:
    int ShowBox(std::u16string_view, std::u16string_view, BoxIcon, BoxButtons, bool, bool) override
    {
        return kBoxOk;
    }
};

// A file that cannot be opened is skipped silently here; the entry counts checked in the
// benchmarks reveal it.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A folder of `kFiles` files, made once per run.
const QTemporaryDir& MacroFolder()
{
    static QTemporaryDir dir;
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static initialiser fills the folder on the first call only.
    static const bool made = [] {
        for (int i = 0; i < kFiles; ++i) {
            // The fourth byte holds n and n filler bytes follow the six leading ones, so sizes run
            // from 6 to 130 bytes: file 127 has n = 2 and is 8 bytes long.
            const int n = i % 125;
            QByteArray bytes("\x6D\x54\x01", 3);
            bytes.append(static_cast<char>(n)).append('\x50').append('\x01');
            bytes.append(QByteArray(n, '\x04'));
            Write(JoinPath(dir.path(), QStringLiteral("Macro %1.mac").arg(i)), bytes);
        }
        return true;
    }();
    (void)made;
    return dir;
}

const QTemporaryDir& ProfileFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        // The extensions take turns by i % 6, so file 7 is "Profile 7.pf1". As 10,000 is 6 x 1666
        // + 4, the first four get 1667 files each and the last two 1666.
        static const char* extensions[] = {".pf0", ".pf1", ".pf2", ".pf3", ".pf4", ".pof"};
        const QByteArray bytes(825, '\x11');
        for (int i = 0; i < kFiles; ++i)
            Write(JoinPath(dir.path(), QStringLiteral("Profile %1").arg(i) + extensions[i % 6]),
                  bytes);
        return true;
    }();
    (void)made;
    return dir;
}

void BM_ScanMacroLibrary(benchmark::State& state)
{
    // Asking for the folder before the loop keeps the making of the files out of the measured
    // time.
    const QString folder = MacroFolder().path();
    CSilentBoxes boxes;
    for (auto _ : state) {
        std::vector<QString> entries;
        ScanMacroLibrary(folder, boxes, entries);
        if (entries.size() != static_cast<size_t>(kFiles))
            state.SkipWithError("not every macro file was listed");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanMacroLibrary)->Unit(benchmark::kMillisecond);

void BM_ScanProfileLibrary(benchmark::State& state)
{
    const QString folder = ProfileFolder().path();
    CSilentBoxes boxes;
    for (auto _ : state) {
        // A new vector per pass makes the count below that of one scan, and puts the list's growth
        // into the timing.
        std::vector<ProfileEntry> entries;
        ScanProfileLibrary(folder, boxes, entries);
        if (entries.size() != static_cast<size_t>(kFiles))
            state.SkipWithError("not every profile file was listed");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanProfileLibrary)->Unit(benchmark::kMillisecond);

} // namespace
