#pragma once

#include <QObject>

#include <array>

class QComboBox;
class QLineEdit;
class QWidget;

namespace vantor {

class CBitmapButton;
class CBitmapSlider;
class CMainFrameEngine;
class CPictureLabel;

// Control numbers of the sensitivity page.
inline constexpr int CtlSensitivityBackground = 1752;
inline constexpr int CtlLevelCount = 1133;
inline constexpr int CtlFirstLevelButton = 4;
inline constexpr int CtlFirstLevelSlider = 1477;
inline constexpr int CtlFirstLevelValue = 1848;
inline constexpr int CtlRateSwitch = 8;
inline constexpr int CtlReportRate = 1492;

// The sensitivity page: number of DPI levels, the active level, each level's resolution on a
// slider and as a typed value, and the report rate with its switch. Every value lives in the
// edit image; the page reads it from there and writes through SetCell.
class CSensitivityPage : public QObject
{
    Q_OBJECT
public:
    CSensitivityPage(QWidget* parent, CMainFrameEngine& engine);

    void LoadSensitivityPage();
    void ShowSensitivityPage(bool show);
    void Enable(bool enable);

    // Handlers, by control.
    void OnLevelCount(int position);
    void OnActiveLevel(int level);
    void OnSliderMoved(int level, int step);
    void OnValueTyped(int level);
    void OnRateSwitch();
    void OnReportRate(int position);

    int sensorFamily = 0;
    int sensorType = 0;
    int levelCount = 4;
    int activeLevel = 0;
    bool rateSwitchOn = false;
    bool levelsApply = false; // the sensor type has a row of steps

    CPictureLabel* background;
    QComboBox* levelSelector;
    std::array<CBitmapButton*, 4> levelButtons{};
    std::array<CBitmapSlider*, 4> sliders{};
    std::array<QLineEdit*, 4> values{};
    CBitmapButton* rateSwitch;
    QComboBox* rateSelector;

private:
    void ShowLevel(int level);
    void ShowLevelControls();
    void SetLevelSelected(int level, bool selected);
    void ShowRateState();
    bool Blocked() const;
    void EnableLevelControls(bool enable);
    int Family() const;

    CMainFrameEngine* engine;
    bool shown = false;
};

} // namespace vantor
