#pragma once

#include "macro/KeyCapture.h"
#include "model/FunctionCatalogue.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vantor {

class CBitmapButton;
class CIcKX41Vx;
class CMainFrameEngine;
class CMessageBoxes;
class CPictureLabel;

// Control numbers of the assignment pages, by profile 1..3 (index 0..2); add the button 0..9.
inline constexpr std::array<int, 3> kFunctionSelectorBase = {1123, 1224, 1324};
inline constexpr std::array<int, 3> kConsumerSelectorBase = {1134, 1234, 1334};
inline constexpr std::array<int, 3> kHidCodeFieldBase = {1144, 1244, 1344};
inline constexpr std::array<int, 3> kMouseButtonSelectorBase = {1154, 1254, 1354};
inline constexpr std::array<int, 3> kKeyFieldBase = {1194, 1294, 1394};
inline constexpr std::array<int, 3> kShotsFieldBase = {1164, 1264, 1364};
inline constexpr std::array<int, 3> kSpeedFieldBase = {1204, 1304, 1404};
inline constexpr std::array<int, 3> kClearKeysBase = {1214, 1314, 1414};
inline constexpr std::array<int, 3> kEditButtonBase = {1700, 1710, 1720};
inline constexpr std::array<std::array<int, 3>, 3> kSpeedButtonBase = {{
    {1758, 1768, 1778},
    {1788, 1798, 1808},
    {1818, 1828, 1838},
}};
inline constexpr int kPlusButtonBase = 1447; // + 10 (profile - 1) + button, always hidden
inline constexpr int CtlHighlightPicture = 1007;
inline constexpr int CtlButtonPageBackground = 1754;
inline constexpr int CtlEditorBackground = 1755;

// The six row slots: x of both lines, y of the first and of the second line.
inline constexpr int kSlotX = 426;
inline constexpr std::array<int, 6> kSlotFirstLineY = {130, 192, 256, 315, 377, 439};
inline constexpr std::array<int, 6> kSlotSecondLineY = {156, 218, 282, 341, 403, 465};

// Description colours by slot (slots 3..5 repeat 0..2).
inline constexpr std::array<QRgb, 3> kDescriptionColours = {0xFF7E0A0D, 0xFF004040, 0xFF8A5E00};

// Description texts of the second line.
inline constexpr std::u16string_view kEmulatedHidText = u"Code: ";
inline constexpr std::u16string_view kKeepshotMouseText =
    u"                  Shot:            Speed:";
inline constexpr std::u16string_view kKeepshotKeyboardText =
    u"Key:           Shot:            Speed:";
inline constexpr std::u16string_view kFastWheelText = u" Speed:       ms";

// The macro and script editors of edit modes 1 and 2 take the pages' area; they plug in here.
class CStringEditorArea
{
public:
    virtual ~CStringEditorArea() = default;
    virtual void ShowEditor(int mode, bool show) = 0;
    virtual void EnableEditor(bool enable) = 0;
    virtual bool EditorEnabled() const = 0;
    // The size display of the editor of `mode`.
    virtual QString SizeText(int mode) const = 0;
};

// The left-button rule: a plain left button may only give up its function while another present
// button of the profile keeps it.
bool LeftButtonRuleRefuses(const CIcKX41Vx& image, const LayoutDescriptor& layout, int profile,
                           int button, int row);

// The controls of one button row.
struct RowControls
{
    QComboBox* function = nullptr;
    QComboBox* consumer = nullptr;
    QLineEdit* hidCode = nullptr;
    QComboBox* mouseButton = nullptr;
    QLineEdit* key = nullptr;
    QLineEdit* shots = nullptr;
    QLineEdit* speed = nullptr;
    CBitmapButton* clearKeys = nullptr;
    CBitmapButton* edit = nullptr;
    std::array<CBitmapButton*, 3> speedButtons{};
    CBitmapButton* plus = nullptr;
    QWidget* keyCapture = nullptr; // the key-combination field; its capture logic is `keys`
    QLabel* label = nullptr;
    QLabel* description = nullptr;
    int slot = -1;
};

// The three button assignment pages (one per profile): a row per present button with its
// function selector and the parameter controls of the chosen function, the mouse picture that
// highlights the button being edited, and the way into the macro and script editors.
class CButtonPages : public QObject, public CEditChangeSink
{
    Q_OBJECT
public:
    // Makes the key-combination field of (profile 1..3, button) over `keys`; the window supplies
    // the capture widget, a plain text field stands in without one.
    using KeyFieldFactory = std::function<QWidget*(QWidget* parent, int control, CKeyInWnd& keys,
                                                   int profile, int button)>;

    CButtonPages(QWidget* parent, CMainFrameEngine& engine, CMessageBoxes& boxes,
                 const KeyFieldFactory& keyFields = {});

    void SetEditorArea(CStringEditorArea* area) { editorArea = area; }

    void ShowProfilePage(int profile, bool show);
    void ShowRow(int profile, int button, int row);
    // Caption words of the row's second line with their left edges in its coordinates.
    std::vector<std::pair<QString, int>> PlacedCaptions(int profile, int button);
    void PlaceRows();
    void EnableProfilePage(int profile, bool enable);
    void RedrawTexts();
    // Selectors of all three pages: filled after a first load, emptied when the mouse goes.
    void FillSelectors();
    void EmptySelectors();
    // Every row of every page hidden, the highlight forgotten.
    void HideAll();

    // Handlers of the current profile page.
    void OnChooseFunction(int button);
    void OnHighlight(int button);
    void OnConsumer(int button);
    void OnHidCode(int button);
    void OnMouseButton(int button);
    void OnKey(int button);
    void OnShots(int button);
    void OnWheelSpeed(int button);
    void OnSpeed(int button, int k);
    void OnClearKeys(int button);
    void OnEdit(int button);
    void OnBack();

    RowControls& Row(int profile, int button);
    // CEditChangeSink: the key capture stored a key.
    void SetEditChanged(int changed) override;

    CPictureLabel* highlight;
    CPictureLabel* background;
    CPictureLabel* editorBackground;
    QLabel* editorTitle;
    QLabel* sizeDisplay;
    int highlighted = kPageButtons - 1; // 10: none
    CKeyInWnd keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRow(QWidget* parent, int profile, int button, const KeyFieldFactory& keyFields);
    // Shows what the key field of (profile, button) holds now.
    void RedrawKeyField(int profile, int button);
    void HideParameters(RowControls& row);
    void PlaceCaptions(RowControls& row, int functionRow);
    void SetDescription(int profile, int button, std::u16string_view text);
    int StoredRow(int profile, int button) const;
    bool Holds(int button, std::initializer_list<int> functionRows) const;
    int Param(int profile, int button, int k) const;
    int SetParam(int profile, int button, int k, int value);
    bool ParamDirty(int profile, int button, int k) const;
    void SelectSpeed(RowControls& row, int k);
    int ByteField(QLineEdit* field, int& value);
    int Family() const;
    int Profile() const;
    const LayoutDescriptor* CurrentLayout() const;

    CMainFrameEngine* engine;
    CMessageBoxes* boxes;
    CStringEditorArea* editorArea = nullptr;
    std::array<std::array<RowControls, kButtonsPerProfile>, 3> rows{};
};

} // namespace vantor
