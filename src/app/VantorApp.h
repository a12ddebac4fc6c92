#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace vantor {

class CHidBackend;
class CMainFrameDlg;
class CPauser;

// The application object: builds the one main window, refuses a second instance, runs the
// window until it closes and destroys it.
class CVantorApp
{
public:
    CVantorApp(CHidBackend& backend, CPauser& pauser, uint16_t vendorId, QString lockFolder = {});

    // Runs the program. `configure` sees the window right after it is built, before anything is
    // shown; `prepare` only when no other instance holds the lock, before the window is
    // initialised; `started` right after it is initialised and shown. 0 when the window ran, 1
    // when another instance holds the lock.
    int Run(const std::function<void(CMainFrameDlg&)>& configure = {},
            const std::function<void(CMainFrameDlg&)>& started = {},
            const std::function<void(CMainFrameDlg&)>& prepare = {});

    CMainFrameDlg* mainWindow = nullptr;

private:
    CHidBackend* backend;
    CPauser* pauser;
    uint16_t vendorId;
    QString lockFolder;
};

} // namespace vantor
