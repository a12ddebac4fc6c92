/*
 * Runs the main window as a local of Run and publishes its address in mainWindow for just that
 * long, clearing it on both ways out.
 */
#include "app/VantorApp.h"

#include "app/MainFrameDlg.h"

namespace vantor {

CVantorApp::CVantorApp(CHidBackend& backend_, CPauser& pauser_, uint16_t vendorId_,
                       QString lockFolder_)
    : backend(&backend_), pauser(&pauser_), vendorId(vendorId_), lockFolder(std::move(lockFolder_))
{
}

int CVantorApp::Run(const std::function<void(CMainFrameDlg&)>& configure,
                    const std::function<void(CMainFrameDlg&)>& started,
                    const std::function<void(CMainFrameDlg&)>& prepare)
{
    CMainFrameDlg window(*backend, *pauser, vendorId, lockFolder);
    mainWindow = &window;
    if (configure)
        configure(window);
    if (window.otherInstanceRunning) {
        // No owner: the main window is never shown.
        ShowError(window, MsgTooManyInstances, false);
        mainWindow = nullptr;
        return 1;
    }
    if (prepare)
        prepare(window);
    window.Initialise();
    // Initialise may already have closed the window; it is then never shown, and the result is
    // still 0.
    if (!window.closed) {
        window.show();
        window.raise();
        window.activateWindow();
        if (started)
            started(window);
        // The started callback may close the window too, so the flag is read again before exec
        // would block.
        if (!window.closed)
            window.exec();
    }
    mainWindow = nullptr;
    return 0;
}

} // namespace vantor
