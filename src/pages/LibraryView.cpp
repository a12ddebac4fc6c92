/*
 * Fills the side panel's profile tree and its macro and script lists from the library folders, and
 * deletes, renames and relocates what they show. The widgets hold the entries, while the engine
 * holds a copy of each selection; TakeTreeSelection and TakeListSelection refresh that copy on the
 * widgets' signals and again after edits. Each rescan empties its view, scans the folder and
 * inserts the entries in name order. Delete and rename work on the one selected entry and its
 * file, without a rescan. The three button handlers do nothing while a job runs or the engine is
 * not connected.
 */
#include "pages/LibraryView.h"

#include "engine/MainFrameEngine.h"
#include "library/LibraryBrowser.h"
#include "pages/ControlKit.h"
#include "pages/Pictures.h"
#include "pages/SidePanel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

namespace {

// Pictures of the tree: class nodes, the favourite class node, a profile, a favourite profile.
constexpr std::array<int, 4> kTreePictures = {792, 793, 790, 791};

// `index` is a position in kTreePictures, not a picture number: 3 gives picture 791. It is not
// range-checked, so callers must pass 0 to 3.
QIcon TreeIcon(int index)
{
    return QIcon(KeyedPicture(kTreePictures[static_cast<size_t>(index)]));
}

// Gives a position in kTreePictures for TreeIcon, which looks up the picture number itself.
int ProfilePictureOf(int gameClass)
{
    return gameClass == kFavoriteClass ? 3 : 2;
}

// The result includes the leading dot. Mode 1 means macros and any other value means scripts.
QString ListExtension(int mode)
{
    return QLatin1Char('.') + (mode == 1 ? kMacroSuffix : kScriptSuffix).toString();
}

// Indexes the class table without a range check, so the class must lie in 0..kGameClasses-1.
QString ClassName(int gameClass)
{
    return GameClass[static_cast<size_t>(gameClass)].name.toString();
}

// Dialogs 612 and 613 share a caption, so only 614 is singled out.
const char* LibraryDialogCaption(int dialog)
{
    return dialog == 614 ? "Library View: Select Game Class" : "Library View: RENAME";
}

} // namespace

// ---- CLibraryDialog ----

CLibraryDialog::CLibraryDialog(QWidget* parent, int dialog, const LibraryDialogRecord& record_)
    : QDialog(parent), number(dialog), record(record_)
{
    SetControlNumber(this, dialog);
    setWindowTitle(QString::fromLatin1(LibraryDialogCaption(dialog)));
    setModal(true);
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    // Dialog 612 gets both controls, 613 only the name and 614 only the class. The control left
    // out stays nullptr, which Result tests for.
    if (dialog != 614) {
        nameField = new QLineEdit(this);
        SetControlNumber(nameField, 1701);
        nameField->setMaxLength(kLibraryPathMax);
        nameField->setText(record.name);
        nameField->setMinimumWidth(220);
        form->addRow(nameField);
    }
    if (dialog != 613) {
        classes = new QComboBox(this);
        SetControlNumber(classes, 1731);
        for (int c = 0; c < kGameClasses; ++c)
            classes->addItem(ClassName(c));
        // A class outside the range, such as -1, opens on the nearest valid entry instead of
        // leaving the box without a choice, so Result reads a usable index.
        classes->setCurrentIndex(std::clamp(record.gameClass, 0, kGameClasses - 1));
        form->addRow(QStringLiteral("Game Class:"), classes);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlNumber(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlNumber(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

// Starts from the record passed to the constructor, so a value without a control comes back
// unchanged: 613 returns the class it was given and 614 the name. It does not tell OK from Cancel;
// callers look at RunDialog's answer first.
LibraryDialogRecord CLibraryDialog::Result() const
{
    LibraryDialogRecord out = record;
    if (nameField)
        out.name = nameField->text().left(kLibraryPathMax);
    if (classes)
        out.gameClass = classes->currentIndex();
    return out;
}

// ---- CLibraryView ----

CLibraryView::CLibraryView(QWidget* window_, CMainFrameEngine& engine_, CMessageBoxes& boxes_,
                           CSidePanel& panel_, QSettings* settings_)
    : QObject(window_), window(window_), engine(&engine_), boxes(&boxes_), panel(&panel_),
      settings(settings_)
{
    // Kept in a replaceable function, as is the save dialog below. A cancelled picker returns an
    // empty string.
    pickFolder = [this](const QString& title, const QString& folder) {
        return QFileDialog::getExistingDirectory(window, title, folder, QFileDialog::ShowDirsOnly);
    };
    pickSaveFile = [this](const SaveFileRequest& request) {
        QFileDialog box(window, QString(), request.folder);
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        // The request carries its filters as one string joined by ";;", while this setter wants
        // them as a list.
        box.setNameFilters(request.filter.split(QStringLiteral(";;")));
        // Qt appends this suffix when the user types a name without one.
        box.setDefaultSuffix(request.defaultSuffix);
        // With this option off, Qt asks before an existing file is chosen.
        box.setOption(QFileDialog::DontConfirmOverwrite, false);
        box.setSizeGripEnabled(true);
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
            return QString();
        return box.selectedFiles().constFirst();
    };

    // The lists keep the order the scans give them; a renamed entry keeps its place.
    panel->macroFiles->setSortingEnabled(false);
    panel->scriptFiles->setSortingEnabled(false);
    CTreeCtrlExp* tree = panel->tree;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(16, 16));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSortingEnabled(false);
    // The tree is filled before its signal is connected; BuildTree hands the selection to the
    // engine by itself.
    BuildTree();

    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { TakeTreeSelection(); });
    // The numbers 1 (macros) and 2 (scripts) are the modes that ListOf and the engine's editMode
    // use.
    connect(panel->macroFiles, &QListWidget::currentRowChanged, this,
            [this] { TakeListSelection(1); });
    connect(panel->scriptFiles, &QListWidget::currentRowChanged, this,
            [this] { TakeListSelection(2); });
    connect(panel->deleteFile, &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(panel->renameFile, &QAbstractButton::clicked, this, [this] { OnRename(); });
    connect(panel->chooseFolder, &QAbstractButton::clicked, this, [this] { OnChooseFolder(); });
}

// Leaves the tree with its class nodes alone. Clearing deletes every item, which makes the
// pointers in classNodes stale, so the loop must refill all of them.
void CLibraryView::BuildTree()
{
    panel->tree->clear();
    for (int c = 0; c < kGameClasses; ++c) {
        auto* node = new QTreeWidgetItem(panel->tree, QStringList(ClassName(c)));
        node->setIcon(0, TreeIcon(c == kFavoriteClass ? 1 : 0));
        classNodes[static_cast<size_t>(c)] = node;
    }
    // Stays false until a scan succeeds, so that RefreshAfterConnection knows to try again.
    profileLibraryListed = false;
    // The engine could otherwise still name a profile whose item was just deleted.
    TakeTreeSelection();
}

// Gives nullptr for a class out of range, such as -1; ProfileItem and AddProfile rely on that
// instead of checking the class themselves.
QTreeWidgetItem* CLibraryView::ClassNode(int gameClass) const
{
    return gameClass >= 0 && gameClass < kGameClasses ? classNodes[static_cast<size_t>(gameClass)]
                                                      : nullptr;
}

// Matches the name exactly, letter case included, although AddProfile sorts without regard to
// case.
QTreeWidgetItem* CLibraryView::ProfileItem(int gameClass, const QString& name) const
{
    QTreeWidgetItem* node = ClassNode(gameClass);
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == name)
            return node->child(i);
    return nullptr;
}

// Items are kept sorted by name without regard to letter case.
QTreeWidgetItem* CLibraryView::AddProfile(int gameClass, const QString& name)
{
    QTreeWidgetItem* node = ClassNode(gameClass);
    if (!node)
        return nullptr;
    int at = 0;
    // Equal names are stepped over, so a newcomer lands behind them: with "A", "b", "C" present,
    // "B" goes to position 2.
    while (at < node->childCount() &&
           QString::compare(node->child(at)->text(0), name, Qt::CaseInsensitive) <= 0)
        ++at;
    // Created without a parent, because a parent given here would append it at the end;
    // insertChild then passes ownership to the node.
    auto* item = new QTreeWidgetItem(QStringList(name));
    item->setIcon(0, TreeIcon(ProfilePictureOf(gameClass)));
    node->insertChild(at, item);
    return item;
}

// Follows the same ordering rule as AddProfile, but compares the whole entry text, suffix
// included.
void CLibraryView::AddListEntry(QListWidget* list, const QString& text)
{
    int at = 0;
    while (at < list->count() &&
           QString::compare(list->item(at)->text(), text, Qt::CaseInsensitive) <= 0)
        ++at;
    list->insertItem(at, text);
}

// Gives nullptr for modes other than 1 and 2. Callers use the result unchecked, so they must pass
// one of these two.
QListWidget* CLibraryView::ListOf(int mode) const
{
    return mode == 1 ? panel->macroFiles : mode == 2 ? panel->scriptFiles : nullptr;
}

void CLibraryView::RescanProfiles()
{
    BuildTree();
    std::vector<ProfileEntry> entries;
    // Success alone sets the flag, so a library without profiles also counts as listed and is not
    // scanned again on the next connection.
    if (ScanProfileLibrary(engine->folders.profileLibPath, *boxes, entries))
        profileLibraryListed = true;
    for (const ProfileEntry& entry : entries)
        AddProfile(entry.gameClass, entry.name);
}

// The list is emptied before the scan, so a failed scan leaves it empty rather than showing
// entries of an earlier folder.
void CLibraryView::RescanMacros()
{
    panel->macroFiles->clear();
    std::vector<QString> entries;
    if (ScanMacroLibrary(engine->folders.macroLibPath, *boxes, entries)) {
        for (const QString& text : entries)
            AddListEntry(panel->macroFiles, text);
        if (panel->macroFiles->count() > 0)
            panel->macroFiles->setCurrentRow(0);
    }
    // Also runs when the scan failed or found nothing; the engine then gets index -1 and an empty
    // text.
    TakeListSelection(1);
}

// Works as RescanMacros does, for mode 2.
void CLibraryView::RescanScripts()
{
    panel->scriptFiles->clear();
    std::vector<QString> entries;
    if (ScanScriptLibrary(engine->folders.scriptLibPath, *boxes, entries)) {
        for (const QString& text : entries)
            AddListEntry(panel->scriptFiles, text);
        if (panel->scriptFiles->count() > 0)
            panel->scriptFiles->setCurrentRow(0);
    }
    TakeListSelection(2);
}

// The tree needs a flag because its class nodes are there even before a scan. The lists go by
// their count, so an empty macro or script folder is scanned on each call.
void CLibraryView::RefreshAfterConnection()
{
    if (!profileLibraryListed)
        RescanProfiles();
    if (panel->macroFiles->count() == 0)
        RescanMacros();
    if (panel->scriptFiles->count() == 0)
        RescanScripts();
}

void CLibraryView::TakeTreeSelection()
{
    // Built afresh and assigned whole, so nothing of the former selection survives when there is
    // no current item.
    ProfileTreeSelection selection;
    QTreeWidgetItem* item = panel->tree->currentItem();
    if (item) {
        selection.hasItem = true;
        selection.text = item->text(0);
        QTreeWidgetItem* parent = item->parent();
        selection.isClassNode = parent == nullptr;
        selection.parentClass = -1;
        // The parent is found by pointer, not by its text. For a class node the loop does not run
        // and parentClass stays -1.
        for (int c = 0; parent && c < kGameClasses; ++c)
            if (classNodes[static_cast<size_t>(c)] == parent)
                selection.parentClass = c;
    }
    engine->profileSelection = selection;
}

// Hands the engine the row and its text together. Without a current row the index is -1 and the
// text empty.
void CLibraryView::TakeListSelection(int mode)
{
    QListWidget* list = ListOf(mode);
    ListSelection selection;
    selection.index = list->currentRow();
    if (selection.index >= 0 && list->item(selection.index))
        selection.text = list->item(selection.index)->text();
    else
        selection.index = -1;
    (mode == 1 ? engine->macroSelection : engine->scriptSelection) = selection;
}

void CLibraryView::FileSaved(const SavedLibraryFile& saved)
{
    // A file that was overwritten or lies outside the listed library needs no new entry.
    if (!saved.isNew || !saved.listed)
        return;
    // A class of 0 or more marks a profile; for the rest, the extension picks the list.
    if (saved.gameClass >= 0) {
        QTreeWidgetItem* item = AddProfile(saved.gameClass, saved.entryText);
        if (!item)
            return;
        panel->tree->SetItemExpanded(ClassNode(saved.gameClass), true);
        panel->tree->setCurrentItem(item);
        return;
    }
    const bool script = saved.path.endsWith(kScriptExtension, Qt::CaseInsensitive);
    AddListEntry(script ? panel->scriptFiles : panel->macroFiles, saved.entryText);
}

// ---- delete ----

void CLibraryView::OnDelete()
{
    if (engine->jobRunning || engine->connected != 1)
        return;
    if (engine->editMode == 1 || engine->editMode == 2)
        DeleteListEntry(engine->editMode);
    else if (engine->editMode == 0)
        DeleteProfile();
}

void CLibraryView::DeleteListEntry(int mode)
{
    QListWidget* list = ListOf(mode);
    // The path functions below read the engine's selection, not the widget, so it must be current.
    TakeListSelection(mode);
    QString path;
    const int index =
        mode == 1 ? SelectedMacroPath(engine->folders, engine->macroSelection, *boxes, path)
                  : SelectedScriptPath(engine->folders, engine->scriptSelection, *boxes, path);
    if (index < 0)
        return;
    QString name;
    QString suffix;
    // The name is read now because the item is gone by the time the file is deleted.
    SplitEntryText(list->item(index)->text(), name, suffix);
    QListWidgetItem* taken = list->takeItem(index);
    if (!taken) {
        ShowError(*boxes, MsgCantDeleteMacroFile);
        return;
    }
    // takeItem gives up the list's ownership, so the item must be deleted here.
    delete taken;
    DeleteLibraryFile(mode == 1 ? engine->folders.macroLibPath : engine->folders.scriptLibPath,
                      name, ListExtension(mode));
    // Keeps the selection in place, or moves it to the new last row: deleting row 2 of three
    // entries leaves two, and min(2, 1) selects row 1.
    if (list->count() > 0)
        list->setCurrentRow(std::min(index, list->count() - 1));
    // The row number may be unchanged while another entry now stands there, so the row signal
    // alone is not enough.
    TakeListSelection(mode);
}

void CLibraryView::DeleteProfile()
{
    TakeTreeSelection();
    if (SelectedProfilePath(engine->folders, engine->profileSelection, *boxes).isEmpty())
        return;
    QTreeWidgetItem* item = panel->tree->currentItem();
    // A copy is needed: deleting the item can change the current item, and the signal then
    // overwrites the engine's selection before the file name is used.
    const ProfileTreeSelection selection = engine->profileSelection;
    delete item;
    DeleteLibraryFile(engine->folders.profileLibPath, selection.text,
                      ProfilePathExtension(selection.parentClass));
    TakeTreeSelection();
    panel->tree->viewport()->update();
}

// ---- rename ----

int CLibraryView::RunDialog(CLibraryDialog& dialog)
{
    if (onDialogOpened) {
        // Answered by the hook (accept or reject) instead of the user.
        onDialogOpened(dialog);
        // A hook that calls neither accept nor reject counts as Cancel, since a fresh dialog's
        // result is Rejected.
        return dialog.result() == QDialog::Accepted ? 1 : 0;
    }
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void CLibraryView::OnRename()
{
    if (engine->jobRunning || engine->connected != 1)
        return;
    if (engine->editMode == 1 || engine->editMode == 2)
        RenameListEntry(engine->editMode);
    else if (engine->editMode == 0)
        RenameProfile();
}

void CLibraryView::RenameListEntry(int mode)
{
    QListWidget* list = ListOf(mode);
    const int index = list->currentRow();
    if (index < 0 || !list->item(index)) {
        ShowError(*boxes, MsgBadSelectedProfile);
        return;
    }
    QString name;
    QString suffix;
    SplitEntryText(list->item(index)->text(), name, suffix);
    // The class 0 is only a filler, as dialog 613 has no class box.
    CLibraryDialog dialog(window, 613, {0, name});
    if (!RunDialog(dialog))
        return;
    const QString newName = dialog.Result().name;
    const QString folder = mode == 1 ? engine->folders.macroLibPath : engine->folders.scriptLibPath;
    // The file is renamed before the entry, so a failure leaves the list as it was.
    if (!RenameLibraryFile(folder, name, ListExtension(mode), newName, ListExtension(mode), *boxes))
        return;
    delete list->takeItem(index);
    list->insertItem(index, newName + suffix);
    list->setCurrentRow(index);
    // The entry returns to its old row, where the number stays the same but the text differs.
    TakeListSelection(mode);
}

void CLibraryView::RenameProfile()
{
    QTreeWidgetItem* item = panel->tree->currentItem();
    int oldClass = -1;
    // For a class node or an empty selection the loop does not run, oldClass stays -1 and the
    // error below is shown.
    for (int c = 0; item && item->parent() && c < kGameClasses; ++c)
        if (classNodes[static_cast<size_t>(c)] == item->parent())
            oldClass = c;
    if (!item || !item->parent() || oldClass < 0) {
        ShowError(*boxes, MsgBadSelectedProfile);
        return;
    }
    const QString oldName = item->text(0);
    CLibraryDialog dialog(window, 612, {oldClass, oldName});
    if (!RunDialog(dialog))
        return;
    const LibraryDialogRecord answer = dialog.Result();
    // The extension follows from the class, so choosing another class can change the file's
    // extension even if the name stays.
    if (!RenameLibraryFile(engine->folders.profileLibPath, oldName, ProfilePathExtension(oldClass),
                           answer.name, ProfilePathExtension(answer.gameClass), *boxes))
        return;
    // The profile may belong under another class now, so the item is replaced and sorted in again,
    // unlike a renamed list entry.
    delete item;
    QTreeWidgetItem* added = AddProfile(answer.gameClass, answer.name);
    panel->tree->SetItemExpanded(ClassNode(answer.gameClass), true);
    panel->tree->setCurrentItem(added);
    TakeTreeSelection();
    panel->tree->viewport()->update();
}

// ---- folder ----

void CLibraryView::OnChooseFolder()
{
    // Without settings there is nowhere to store the new folder.
    if (engine->jobRunning || engine->connected != 1 || !settings)
        return;
    const int mode = engine->editMode;
    const QString current = mode == 0   ? engine->folders.profileLibPath
                            : mode == 1 ? engine->folders.macroLibPath
                                        : engine->folders.scriptLibPath;
    const QString chosen =
        pickFolder(QStringLiteral("Select Libraries Source Directory..."), current);
    QString notStored;
    if (!ChangeLibraryFolder(engine->folders, *settings, mode, chosen, kHostFolderRules,
                             &notStored))
        return;
    // A text here is a warning, not a failure: the change was accepted, so the rescan below still
    // follows.
    if (!notStored.isEmpty())
        boxes->ShowBox(notStored.toStdU16String(), kMessageCaption, BoxIcon::Warning,
                       BoxButtons::Ok, true, true);
    if (mode == 0)
        RescanProfiles();
    else if (mode == 1)
        RescanMacros();
    else
        RescanScripts();
}

// ---- dialogs the engine asks for ----

QString CLibraryView::AskSaveFileName(const SaveFileRequest& request)
{
    return pickSaveFile(request);
}

// Returns -1 on Cancel, which no class uses as its index. A preset of -1 opens on the first class,
// because the dialog clamps it.
int CLibraryView::AskGameClass(int presetClass)
{
    CLibraryDialog dialog(window, 614, {presetClass, QString()});
    return RunDialog(dialog) ? dialog.Result().gameClass : -1;
}

} // namespace vantor
