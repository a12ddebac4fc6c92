// The engine's construction and the names of the library's edit copies.
#include "engine/MainFrameEngine.h"

namespace vantor {

CMainFrameEngine::CMainFrameEngine(CHidBackend& backend, CPauser& pauser_, CFrameView& view_,
                                   CJobTimers& timers_, uint16_t vendorId_)
    : table(backend, &view_), editImage(backend, pauser_), transferImage(backend, pauser_),
      saveImage(backend, pauser_), strings(editImage, view_), pauser(&pauser_), view(&view_),
      timers(&timers_), vendorId(vendorId_)
{
    buttonFlags.fill(1);
    strings.SetupStringPages(1);
    // The transfer state keeps plain pointers to the edit image and the pauser, so both must stay
    // alive as long as it is used.
    transfer.editImage = &editImage;
    transfer.pauser = pauser;
    transferImage.mouseBytes = &learner;
    ResetNames();
    timers->SetHandler([this](int id) { OnTimer(id); });
}

CMainFrameEngine::~CMainFrameEngine()
{
    // The handler holds a bare pointer to this engine, and the timers belong to the caller;
    // clearing it keeps a later tick from reaching a destroyed engine.
    timers->SetHandler(nullptr);
    StopAllJobTimers();
}

void CMainFrameEngine::SetLibrary(QSettings* settings_, CLibraryDialogs* dialogs_,
                                  const QString& documentsFolder_)
{
    settings = settings_;
    dialogs = dialogs_;
    documentsFolder = documentsFolder_;
}

// Takes the starting point for FollowMouse: the change count goes to zero, and the lists that are
// parsed and unedited are marked as free to follow the image.
void CMainFrameEngine::WatchMouse()
{
    learner.changed = 0;
    for (int i = 0; i < kMacroLists + kScriptLists; ++i)
        listsInSync[static_cast<size_t>(i)] = strings.ParsedAt(i) && !strings.EditedAt(i);
}

void CMainFrameEngine::FollowMouse()
{
    if (learner.changed == 0)
        return;
    learner.changed = 0;
    // A list in step at WatchMouse that now counts as edited is parsed again from the image; one
    // the user had already edited then keeps its rows.
    for (int i = 0; i < kMacroLists + kScriptLists; ++i)
        if (listsInSync[static_cast<size_t>(i)] && strings.ParsedAt(i) && strings.EditedAt(i))
            strings.ReparseAt(i);
    listsInSync.fill(0);
    RecomputeEditChanged();
    view->RefreshPages();
}

void CMainFrameEngine::ResetNames()
{
    names[0] = u"Standard";
    for (int p = 1; p <= 3; ++p)
        names[static_cast<size_t>(p)] = u"Profile#" + std::u16string(1, char16_t(u'0' + p));
    // Six macro names per profile fill indexes 4 to 21: profile 2 with k = 3 lands on 4 + 6 + 3 =
    // 13.
    for (int p = 1; p <= 3; ++p)
        for (int k = 0; k < 6; ++k)
            names[static_cast<size_t>(4 + 6 * (p - 1) + k)] =
                u"      Macro: Profile#" + std::u16string(1, char16_t(u'0' + p)) + u", Button-" +
                std::u16string(1, kMacroButtons[static_cast<size_t>(k)]);
    // Scripts follow at 22 to 29, numbered from 1 in the text.
    for (int s = 0; s < 8; ++s)
        names[static_cast<size_t>(22 + s)] = u"Script #" + std::u16string(1, char16_t(u'1' + s));
}

} // namespace vantor
