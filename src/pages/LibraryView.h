#pragma once

#include "library/LibraryFile.h"

#include <QDialog>
#include <QObject>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QSettings;
class QTreeWidgetItem;

namespace vantor {

class CMainFrameEngine;
class CMessageBoxes;
class CSidePanel;

// The record the three library dialogs work on: a game class and a file name.
struct LibraryDialogRecord
{
    int gameClass = 0;
    QString name;
};

// Dialogs 612 ("Library View: RENAME" with a class), 613 ("Library View: RENAME") and 614
// ("Library View: Select Game Class"): edit 1701 and combo box 1731 "Game Class:".
class CLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    CLibraryDialog(QWidget* parent, int dialog, const LibraryDialogRecord& record);

    int Number() const { return number; }
    // The record as OK leaves it: the edited name (at most 259 characters) and the chosen class.
    LibraryDialogRecord Result() const;

    QLineEdit* nameField = nullptr;
    QComboBox* classes = nullptr;

private:
    int number;
    LibraryDialogRecord record;
};

// The library browser: fills the side panel's profile tree (six game classes) and the macro and
// script lists from the library folders, keeps the engine's selections in step with them, and
// handles delete, rename and choose folder. It also gives the engine the save-file dialog and the
// game class dialog.
class CLibraryView : public QObject, public CLibraryDialogs
{
    Q_OBJECT
public:
    CLibraryView(QWidget* window, CMainFrameEngine& engine, CMessageBoxes& boxes, CSidePanel& panel,
                 QSettings* settings);

    // After the first load from a mouse: each view is filled when it is still empty.
    void RefreshAfterConnection();
    // Every view emptied and scanned again (a changed folder).
    void RescanProfiles();
    void RescanMacros();
    void RescanScripts();
    // A save wrote `saved`: a new file gets its entry.
    void FileSaved(const SavedLibraryFile& saved);

    // Buttons 1678, 1743 and 1742.
    void OnDelete();
    void OnRename();
    void OnChooseFolder();

    // CLibraryDialogs.
    QString AskSaveFileName(const SaveFileRequest& request) override;
    int AskGameClass(int presetClass) override;

    // Runs one library dialog modally; 1 for OK.
    int RunDialog(CLibraryDialog& dialog);
    // When set, answers every library dialog (accept or reject) in place of the user.
    std::function<void(CLibraryDialog&)> onDialogOpened;
    // The folder picker and the save-file dialog; replaced by tests.
    std::function<QString(const QString& title, const QString& folder)> pickFolder;
    std::function<QString(const SaveFileRequest& request)> pickSaveFile;

    QTreeWidgetItem* ClassNode(int gameClass) const;
    // The item `name` below the node of `gameClass`, nullptr when there is none.
    QTreeWidgetItem* ProfileItem(int gameClass, const QString& name) const;

    bool profileLibraryListed = false;

private:
    void BuildTree();
    QTreeWidgetItem* AddProfile(int gameClass, const QString& name);
    void AddListEntry(QListWidget* list, const QString& text);
    void TakeTreeSelection();
    void TakeListSelection(int mode);
    QListWidget* ListOf(int mode) const;
    void DeleteListEntry(int mode);
    void DeleteProfile();
    void RenameListEntry(int mode);
    void RenameProfile();

    QWidget* window;
    CMainFrameEngine* engine;
    CMessageBoxes* boxes;
    CSidePanel* panel;
    QSettings* settings;
    std::array<QTreeWidgetItem*, kGameClasses> classNodes{};
};

} // namespace vantor
