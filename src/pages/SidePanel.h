#pragma once

#include <QObject>

#include <array>

class QListWidget;
class QWidget;

namespace vantor {

class CBitmapButton;
class CHoverButton;
class CMainFrameEngine;
class CTreeCtrlExp;

inline constexpr int CtlFirstTransferButton = 1733; // 1733..1738
inline constexpr int CtlFirstProfileButton = 1739;  // 1739..1741
inline constexpr int CtlLibraryTree = 1675;
inline constexpr int CtlMacroFiles = 1657;
inline constexpr int CtlScriptFiles = 1658;
inline constexpr int CtlDeleteFile = 1678;
inline constexpr int CtlRenameFile = 1743;
inline constexpr int CtlChooseFolder = 1742;
inline constexpr int CtlBackToButtons = 1744;

// The side panel of page 0: the six transfer buttons, the profile buttons, and the library area
// (tree, macro and script lists with their three buttons) that the library browser fills.
class CSidePanel : public QObject
{
    Q_OBJECT
public:
    CSidePanel(QWidget* parent, CMainFrameEngine& engine);

    void Show(bool show);
    void UpdateLibraryView();
    // Works out the offered profile buttons from the layout and, on KX41/KX52, the image.
    void RefreshProfileButtons();
    void SetProfileButtonSelected(int profile, bool selected);
    // Off (busy) for the time of a job, on again afterwards.
    void EnableForJob(bool enable, bool profileButtons);
    bool Offered(int profile) const { return offered[static_cast<size_t>(profile - 1)]; }

    std::array<CHoverButton*, 6> transferButtons{};
    std::array<CBitmapButton*, 3> profileButtons{};
    CTreeCtrlExp* tree;
    QListWidget* macroFiles;
    QListWidget* scriptFiles;
    CBitmapButton* deleteFile;
    CBitmapButton* renameFile;
    CBitmapButton* chooseFolder;
    CBitmapButton* back;

private:
    CMainFrameEngine* engine;
    std::array<bool, 3> offered{};
};

} // namespace vantor
