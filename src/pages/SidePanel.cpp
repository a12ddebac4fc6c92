/*
 * Builds the transfer buttons, the profile buttons and the library area, and decides which of them
 * are visible. Clicks on transfer and profile buttons go straight to the engine; the library
 * controls get no handlers here. RefreshProfileButtons records in offered which profiles may
 * appear, and UpdateLibraryView combines that with the engine's editMode. After a refresh,
 * UpdateLibraryView has to run for newly offered buttons to appear.
 */
#include "pages/SidePanel.h"

#include "engine/MainFrameEngine.h"
#include "model/FunctionCatalogue.h"
#include "model/ValueRules.h"
#include "pages/ControlKit.h"
#include "pages/Pictures.h"

#include <QListWidget>

namespace vantor {

namespace {

// An entry's index is the button's offset from CtlFirstTransferButton.
struct TransferButtonInfo
{
    int picture;
    const char* tooltip;
};

// Pictures and tooltips of the transfer buttons 1733..1738.
constexpr std::array<TransferButtonInfo, 6> kTransferButtons = {{
    {pic::LoadFromMouse, "Load, from MOUSE into EDIT"},
    {pic::SaveToMouse, "Save, from EDIT into Mouse"},
    {pic::LoadFromLibrary, "Load, from LIBRARY into EDIT"},
    {pic::SaveToLibrary, "Save, from EDIT into LIBRARY"},
    {pic::Download, "Download, from MOUSE into PC LIBRARY"},
    {pic::Upload, "Uplaod, from PC LIBRRAY into MOUSE"},
}};

} // namespace

CSidePanel::CSidePanel(QWidget* parent, CMainFrameEngine& engine_)
    : QObject(parent), engine(&engine_)
{
    for (int i = 0; i < 6; ++i) {
        const TransferButtonInfo& info = kTransferButtons[static_cast<size_t>(i)];
        auto* button = new CHoverButton(parent, CtlFirstTransferButton + i, info.picture,
                                        QString::fromLatin1(info.tooltip));
        // Two columns, three rows: button 3 lands at x = 768, y = 168.
        button->move(i % 2 == 0 ? 700 : 768, 116 + 52 * (i / 2));
        // Copied into the lambda by value, so each button keeps its own number after the loop
        // ends; button 3 reports 1736.
        const int control = CtlFirstTransferButton + i;
        connect(button, &QAbstractButton::clicked, this,
                [this, control] { engine->OnTransferButton(control); });
        transferButtons[static_cast<size_t>(i)] = button;
    }
    // Profiles count from 1 but the arrays from 0. Profile 2 gets control 1740, picture 726 and y
    // = 322.
    for (int p = 1; p <= 3; ++p) {
        auto* button = new CBitmapButton(parent, CtlFirstProfileButton + p - 1);
        button->SetPictures(pic::FirstProfileButton + 2 * (p - 1));
        button->move(700, 284 + 38 * (p - 1));
        connect(button, &QAbstractButton::clicked, this, [this, p] { engine->SelectProfile(p); });
        profileButtons[static_cast<size_t>(p - 1)] = button;
    }
    // The tree and both lists share one rectangle, so UpdateLibraryView must show no more than one
    // of them at a time.
    tree = new CTreeCtrlExp(parent, CtlLibraryTree);
    tree->setGeometry(24, 292, 380, 210);
    macroFiles = new QListWidget(parent);
    SetControlNumber(macroFiles, CtlMacroFiles);
    macroFiles->setSortingEnabled(true);
    macroFiles->setGeometry(24, 292, 380, 210);
    scriptFiles = new QListWidget(parent);
    SetControlNumber(scriptFiles, CtlScriptFiles);
    scriptFiles->setSortingEnabled(true);
    scriptFiles->setGeometry(24, 292, 380, 210);

    auto small = [parent](int control, int normal, int pressed, int x, const char* tip) {
        auto* b = new CBitmapButton(parent, control);
        b->SetPictures(normal, pressed);
        b->SetTooltipText(QString::fromLatin1(tip));
        b->move(x, 508);
        return b;
    };
    deleteFile = small(CtlDeleteFile, pic::Delete, pic::DeleteSelected, 24, "Delete the file");
    renameFile = small(CtlRenameFile, pic::Rename, pic::RenameSelected, 58, "Rename the file");
    chooseFolder =
        small(CtlChooseFolder, pic::Folder, pic::FolderSelected, 92, "Choose the folder");
    back = small(CtlBackToButtons, pic::Back, pic::BackSelected, 376, "Back to the buttons");
    // Needs every control to exist, so it stays at the end.
    Show(false);
}

// Showing leaves the mode-dependent controls to UpdateLibraryView, while hiding covers every
// control whatever the mode.
void CSidePanel::Show(bool show)
{
    if (show) {
        for (CHoverButton* b : transferButtons)
            b->show();
        deleteFile->show();
        renameFile->show();
        chooseFolder->show();
        UpdateLibraryView();
        return;
    }
    for (CHoverButton* b : transferButtons)
        b->hide();
    back->hide();
    tree->hide();
    macroFiles->hide();
    scriptFiles->hide();
    deleteFile->hide();
    renameFile->hide();
    chooseFolder->hide();
    for (CBitmapButton* b : profileButtons)
        b->hide();
}

// Mode 0 shows the tree and the offered profile buttons, mode 1 the macro list, mode 2 the script
// list; the back button appears in any mode but 0. It does not test whether the panel is shown, so
// call it only when the panel should be visible.
void CSidePanel::UpdateLibraryView()
{
    const int mode = engine->editMode;
    for (int p = 1; p <= 3; ++p)
        if (offered[static_cast<size_t>(p - 1)])
            profileButtons[static_cast<size_t>(p - 1)]->setVisible(mode == 0);
    tree->setVisible(mode == 0);
    macroFiles->setVisible(mode == 1);
    scriptFiles->setVisible(mode == 2);
    back->setVisible(mode != 0);
}

void CSidePanel::RefreshProfileButtons()
{
    const LayoutDescriptor* layout = Layout(engine->layoutIndex);
    const int family = engine->editImage.Family();
    // Indexed by profile number, so entry 0 goes unused here. Families other than the two below
    // keep all profiles enabled, leaving the layout to decide.
    std::array<uint8_t, 4> enabled = {1, 1, 1, 1};
    if (family == kKX41 || family == kKX52)
        enabled = EnabledProfiles(engine->editImage.ValueAt(ProfileControl),
                                  engine->editImage.ValueAt(ProfileList));
    for (int p = 1; p <= 3; ++p) {
        // Without a layout no profile is offered.
        const bool on = layout && layout->profilePresent[static_cast<size_t>(p)] &&
                        enabled[static_cast<size_t>(p)];
        offered[static_cast<size_t>(p - 1)] = on;
        // Withdrawn buttons are hidden at once, but newly offered ones are not shown here, because
        // the mode may call for them to stay hidden.
        if (!on)
            profileButtons[static_cast<size_t>(p - 1)]->hide();
        SetProfileButtonSelected(p, p == engine->transfer.currentProfile);
    }
}

// Swaps only the picture: profile 3 uses 728, or 729 when selected. Numbers outside 1 to 3 are
// ignored.
void CSidePanel::SetProfileButtonSelected(int profile, bool selected)
{
    if (profile < 1 || profile > 3)
        return;
    profileButtons[static_cast<size_t>(profile - 1)]->SetPictures(
        pic::FirstProfileButton + 2 * (profile - 1) + (selected ? 1 : 0));
}

void CSidePanel::EnableForJob(bool enable, bool withProfileButtons)
{
    for (CHoverButton* b : transferButtons) {
        b->setEnabled(enable);
        b->SetBusy(!enable);
    }
    // Disabling touches the profile buttons only on request, but enabling always restores them, so
    // the closing call need not know how the job began.
    if (withProfileButtons || enable)
        for (CBitmapButton* b : profileButtons) {
            b->setEnabled(enable);
            b->SetBusy(!enable);
        }
}

} // namespace vantor
