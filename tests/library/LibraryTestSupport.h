/*
 * Provides what the library tests share: a simulated mouse joined to an image of its memory,
 * dialogs with preset answers, a set of temporary library folders, and helpers that turn files,
 * buffers and messages into values gtest can compare. A device test changes the mouse's memory
 * first and then calls ReadAll, while a file test starts from TempLibrary and moves bytes with
 * WriteBytes and ReadBytes.
 */
#pragma once

#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "library/LibraryFile.h"
#include "library/LibraryFolders.h"
#include "messages/RecordingBoxes.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantor {

// A simulated mouse on its own bus with an image that has read the mouse's whole memory.
struct SimulatedImage
{
    // The bus and the pauser are declared before image because it is constructed from both. In the
    // body the mouse has to be plugged in before the image can open it by its path.
    explicit SimulatedImage(int modelCode) : mouse(MakeFactoryMouse(modelCode)), image(bus, pauser)
    {
        path = bus.Plug(mouse);
        image.Reset();
        image.SetModel(modelCode);
        EXPECT_EQ(image.OpenAndIdentify(path), 1);
    }

    // Gives the mouse's own bytes, not the image's cells. A change made here reaches the image
    // when the cells are read, so make it before ReadAll.
    std::vector<uint8_t>& Memory() { return mouse->Memory(); }

    // Reads every address of the mouse into the image: all cells loaded, none dirty.
    void ReadAll()
    {
        for (int address = 0; address < image.imageSize; ++address)
            ASSERT_EQ(image.ReadCell(address), 1) << address;
    }

    void Unplug() { bus.Unplug(path); }

    CSimulatedHidBus bus;
    CRecordingPauser pauser;
    std::shared_ptr<CSimulatedMouse> mouse;
    CIcKX41Vx image;
    std::u16string path;
};

// Answers the library's dialogs as a test tells it and records what they were asked.
class CFakeLibraryDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        saveRequests.push_back(request);
        return savePath;
    }
    int AskGameClass(int presetClass) override
    {
        classPresets.push_back(presetClass);
        return gameClass;
    }

    // Left empty, it plays a cancelled save dialog.
    QString savePath;
    int gameClass = 5;
    std::vector<SaveFileRequest> saveRequests;
    std::vector<int> classPresets;
};

// Three library folders in a temporary folder.
struct TempLibrary
{
    TempLibrary()
    {
        folders.basePath = dir.path();
        folders.homePath = dir.path();
        folders.profileLibPath = Make("Profiles");
        folders.macroLibPath = Make("Macros");
        folders.scriptLibPath = Make("Scripts");
    }

    QString Make(const QString& name)
    {
        QDir(dir.path()).mkdir(name);
        return JoinPath(dir.path(), name);
    }

    // Removes the folder and its contents when the library goes out of scope, so tests need no
    // cleanup.
    QTemporaryDir dir;
    LibraryFolders folders;
};

inline void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile file(path);
    // A failed assertion leaves just this helper; the calling test carries on and then fails on
    // the absent file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one, so a test that expects no bytes
    // should check existence separately.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

inline std::vector<uint8_t> BufferBytes(const LibraryFileBuffer& buffer)
{
    // Takes the used part alone; bytes beyond length may be left over from an earlier fill.
    return {buffer.bytes.begin(), buffer.bytes.begin() + buffer.length};
}

inline void FillBuffer(LibraryFileBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    // The bytes must fit into the buffer's array, as nothing here checks the size.
    std::copy(bytes.begin(), bytes.end(), buffer.bytes.begin());
    buffer.length = static_cast<int>(bytes.size());
}

// The texts of the recorded boxes.
inline std::vector<std::u16string> Texts(const CRecordingBoxes& boxes)
{
    std::vector<std::u16string> texts;
    for (const auto& box : boxes.shown)
        texts.push_back(box.text);
    return texts;
}

// Composes the expected text from index and appendix, so tests need not repeat the wording.
inline std::u16string Message(int index, const QString& appendix = {})
{
    return ComposeMessage(index, appendix.toStdU16String());
}

} // namespace vantor
