#pragma once

#include "ctl/ConsoleView.h"
#include "ctl/Ctl.h"
#include "ctl/TextCommands.h"
#include "engine/JobTimers.h"
#include "engine/MainFrameEngine.h"
#include "library/LibraryBrowser.h"
#include "platform/InstanceLock.h"
#include "platform/Pauser.h"

#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace vantor {

class CHidBackend;
class CSimulatedHidBus;

// The options of one vantorctl run, checked before anything touches a mouse or a file.
struct CtlOptions
{
    QString device;
    bool simulate = false;
    QString simulateModels;
    QString stateFile;
    int failAfter = -1;
    bool json = false;
    bool dryRun = false;
    bool quiet = false;
    bool yes = false;
    TextOptionValues text; // show, apply
    QStringList args;      // the command and its arguments
};

// A library dialog without a dialog: the file named on the command line, the game class its
// extension names.
class CFixedFileDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override;
    int AskGameClass(int presetClass) override;
    QString file;
};

// One run of vantorctl on one mouse: the engine the window uses, a console in place of the
// window, and what every command shares: the exit statuses and their one line, the mouse lock,
// the question before a write, files or standard input and output, and quiet runs. A command is
// a member that returns its exit status; the table in Ctl.cpp names them.
class CCtl
{
public:
    CCtl(const CtlOptions& options, CHidBackend& backend, CSimulatedHidBus* bus, uint16_t vendorId);
    ~CCtl();

    int Run();

    // The commands.
    int List();
    int Info();
    int Backup();
    int Verify();
    int Restore();
    int Profile() { return Transfer(0); }
    int Macro() { return Transfer(1); }
    int Script() { return Transfer(2); }
    int Show();
    int Apply();

    // The one line a failure is reported with, on standard error; the status.
    int Fail(int status, const QString& line);
    int Usage(const QString& line);
    // "FILE: what (reason)", a file that cannot be used.
    int FileFail(const QString& file, const QString& what, const QString& reason = {});
    // The first message the engine showed is the clearest: later ones follow from it.
    int FailFromMessages(int status, const QString& fallback);
    // Chatter: what was done. Not with --quiet; on standard error when standard output carries
    // data.
    void Say(const QString& line);
    // Data: the command's output, always on standard output.
    void Data(const QString& text);
    // A line beside the output that is no failure, on standard error ("vantorctl: ..."), even
    // with --quiet.
    void Note(const QString& line);

    // Takes the mouse lock, finds the mouse --device names and connects; with `firstLoad` reads
    // its configuration as the window does.
    int ConnectMouse(bool firstLoad);
    // Asks `question` on the terminal before a write; --yes and runs without a terminal go on
    // without asking. kCtlOk to go on, kCtlDeclined otherwise.
    int Confirm(const QString& question);
    // The bytes of FILE, or of standard input for "-", at most `limit` of them.
    int ReadInput(const QString& file, qint64 limit, QByteArray& bytes);
    // Checks that FILE can be written (for "-": standard output) before the mouse is read.
    int CheckOutput(const QString& file);
    // Copies a file made for "-" to standard output.
    int CopyToStandardOutput(const QString& madeFile);
    // A file of the temporary folder, for data that comes from or goes to "-".
    QString ScratchFile(const QString& name);
    // The simulated mice's state, when a --simulate-state file is kept; a failure is an error.
    int KeepState();

    // The ids of table entry `index` as list and info show them.
    QJsonObject MouseIds(int index) const;
    QString StableId(int index) const;
    QString MousePath() const;

    CtlOptions options;
    CHidBackend* backend;
    CSimulatedHidBus* bus;
    uint16_t vendorId;
    CSleepPauser sleeper;
    CConsoleView view;
    CBackToBackJobTimers timers;
    std::unique_ptr<QSettings> settings;
    CFixedFileDialogs dialogs;
    CMainFrameEngine engine;
    CInstanceLock lock;
    int chosenIndex = -1;
    bool ownsMouse = false; // no other program held the mouse: this run may keep its state
    bool dataOnStandardOutput = false;
    // What to do to finish the work when Ctrl-C stops it ("restore again to finish it").
    QString interruptedHint;

private:
    int Transfer(int mode);
    int OpenBackupAndMouse(const QString& command, BackupImage& backup, QString& file);
    int ChooseMouse(int count);
    void Interrupted();
    std::unique_ptr<QTemporaryDir> scratch;
};

} // namespace vantor
