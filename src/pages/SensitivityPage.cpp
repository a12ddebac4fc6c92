/*
 * Builds the controls for the DPI levels and the report rate, fills them from the engine's
 * editImage and writes the user's edits back to it. Loading turns a stored code into a step of the
 * current sensor's row, and the step into slider position and DPI text; the edit handlers go the
 * other way, then report through SetEditChanged. A load has to come before level edits, because it
 * sets the sensor type and levelsApply on which they depend. Visibility hangs on shown and
 * levelCount together, so hiding the page keeps the number of levels.
 */
#include "pages/SensitivityPage.h"

#include "engine/MainFrameEngine.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"
#include "pages/ControlKit.h"
#include "pages/Pictures.h"

#include <QComboBox>
#include <QLineEdit>

namespace vantor {

namespace {

// Where the page's controls sit in the window (the background picture lies at 16, 108).
constexpr int kRowTop = 192;
constexpr int kRowPitch = 60;

// The leading decimal digits of a typed value; no digits read as 0.
int LeadingDigits(const QString& text)
{
    // Reading stops at the first character that is not a digit, so "800x" gives 800 and "x800"
    // gives 0. The bound inside the loop ends it once the value passes 99999, which keeps the
    // multiplication far from int overflow.
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        if (value > 99999)
            break;
    }
    return value;
}

} // namespace

CSensitivityPage::CSensitivityPage(QWidget* parent, CMainFrameEngine& engine_)
    : QObject(parent), engine(&engine_)
{
    background = new CPictureLabel(parent, CtlSensitivityBackground);
    background->SetPicture(pic::SensitivityBackground);
    background->move(16, 108);

    levelSelector = new QComboBox(parent);
    SetControlNumber(levelSelector, CtlLevelCount);
    for (const char* item : {" 1", " 2", " 3", " 4"})
        levelSelector->addItem(QString::fromLatin1(item));
    levelSelector->setGeometry(230, 151, 70, 26);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so filling the page
    // from the image does not come back here as an edit.
    connect(levelSelector, &QComboBox::activated, this, [this](int s) { OnLevelCount(s); });

    for (int i = 0; i < 4; ++i) {
        // The four rows start at 192, 252, 312 and 372; the same index i ties together a row's
        // button, slider, value field and handlers.
        const int y = kRowTop + kRowPitch * i;
        auto* button = new CBitmapButton(parent, CtlFirstLevelButton + i);
        button->SetPictures(pic::FirstLevelButton + 2 * i);
        button->move(40, y + 9);
        connect(button, &QAbstractButton::clicked, this, [this, i] { OnActiveLevel(i); });
        levelButtons[static_cast<size_t>(i)] = button;

        auto* slider = new CBitmapSlider(parent, CtlFirstLevelSlider + i);
        slider->setGeometry(214, y + 12, 420, 24);
        connect(slider, &CBitmapSlider::Moving, this,
                [this, i](int, int pos) { OnSliderMoved(i, pos); });
        sliders[static_cast<size_t>(i)] = slider;

        auto* value = new QLineEdit(parent);
        SetControlNumber(value, CtlFirstLevelValue + i);
        value->setMaxLength(4);
        value->setAlignment(Qt::AlignRight);
        value->setGeometry(650, y + 11, 60, 26);
        // textEdited, unlike textChanged, stays silent on setText, so the DPI text written by
        // ShowLevel or a slider move does not re-enter OnValueTyped.
        connect(value, &QLineEdit::textEdited, this, [this, i] { OnValueTyped(i); });
        values[static_cast<size_t>(i)] = value;
    }

    rateSwitch = new CBitmapButton(parent, CtlRateSwitch);
    rateSwitch->SetPictures(pic::SwitchOff);
    rateSwitch->move(40, 472);
    connect(rateSwitch, &QAbstractButton::clicked, this, [this] { OnRateSwitch(); });

    rateSelector = new QComboBox(parent);
    SetControlNumber(rateSelector, CtlReportRate);
    // List order matters: the selector position is what OnReportRate hands to RateCodeAt.
    for (const ReportRateEntry& entry : kReportRateList)
        rateSelector->addItem(QString::fromStdU16String(std::u16string(entry.text)));
    rateSelector->setGeometry(250, 474, 90, 26);
    connect(rateSelector, &QComboBox::activated, this, [this](int s) { OnReportRate(s); });

    levelCount = 4;
    activeLevel = 0;
    rateSwitchOn = false;
    ShowSensitivityPage(false);
}

int CSensitivityPage::Family() const
{
    return engine->editImage.Family();
}

// Slider moves and typed values are dropped while this holds, before they reach the image. The
// connection must equal exactly 1; other nonzero values block too.
bool CSensitivityPage::Blocked() const
{
    return engine->jobRunning || engine->connected != 1 || !levelsApply;
}

void CSensitivityPage::SetLevelSelected(int level, bool selected)
{
    if (level < 0 || level > 3)
        return;
    // Two pictures per level, the odd one selected: level 2 uses 716 when not selected and 717
    // when selected.
    levelButtons[static_cast<size_t>(level)]->SetPictures(pic::FirstLevelButton + 2 * level +
                                                          (selected ? 1 : 0));
}

void CSensitivityPage::ShowRateState()
{
    const int rate = engine->editImage.ValueAt(ReportRate);
    rateSwitch->SetPictures(rateSwitchOn ? pic::SwitchOn : pic::SwitchOff);
    // With the switch off the selector shows position 0 and is disabled, whatever interval the
    // image holds; the cell itself is not touched here.
    rateSelector->setCurrentIndex(rateSwitchOn ? RatePositionOf(rate) : 0);
    rateSelector->setEnabled(rateSwitchOn);
}

void CSensitivityPage::LoadSensitivityPage()
{
    const int family = Family();
    // The low three bits of the cell give the type, 0 to 7; a cell of 0x1A gives 2.
    const int type = engine->editImage.ValueAt(SensorTypeAddress(family)) & 7;
    const SensorRow* row = SensorRowOf(family, type);
    // A sensor without a row of steps leaves the page as it was and the DPI levels alone: their
    // controls stay off rather than storing codes of another sensor's steps.
    levelsApply = IsSupported(row);
    EnableLevelControls(levelsApply);
    if (!levelsApply)
        return;
    sensorFamily = FamilyIndex(family);
    // Kept for ShowLevel and the edit handlers, which look up the row again with it; it must be
    // set before ShowLevel runs below.
    sensorType = type;

    const int control = engine->editImage.ValueAt(DpiControl);
    levelCount = LevelCountOf(control);
    activeLevel = ActiveLevelOf(control);
    for (int i = 0; i < 4; ++i)
        SetLevelSelected(i, i == activeLevel);
    levelSelector->setCurrentIndex(levelCount - 1);

    // This family gets a fixed display: switch off, selector at position 3, both disabled. Enable
    // repeats the family test so that it does not turn them back on.
    if (family == kKX63) {
        rateSwitchOn = false;
        rateSwitch->SetPictures(pic::SwitchOff);
        rateSelector->setCurrentIndex(3);
        rateSwitch->setEnabled(false);
        rateSelector->setEnabled(false);
    } else {
        rateSwitch->setEnabled(true);
        rateSwitchOn = RateSwitchOf(engine->editImage.ValueAt(ReportRate));
        ShowRateState();
    }

    for (int i = 0; i < 4; ++i) {
        CBitmapSlider* slider = sliders[static_cast<size_t>(i)];
        slider->SetChannel(row->sliderPicture);
        slider->SetThumbs(pic::ThumbNormal, pic::ThumbActive);
        // Positions are step indexes, so a row of 16 steps gives 0 to 15. The range is set before
        // ShowLevel places the real step, since the previous sensor may have had another number of
        // steps.
        slider->SetRange(0, row->stepCount - 1);
        slider->SetPos(0);
        slider->SetMargins(row->sliderMarginLeft, row->sliderMarginRight);
        ShowLevel(i);
    }
    if (shown)
        ShowLevelControls();
}

void CSensitivityPage::ShowLevel(int level)
{
    const SensorRow* row = SensorRowOf(Family(), sensorType);
    if (!IsSupported(row))
        return;
    const int step = StepOfCode(*row, engine->editImage.ValueAt(DpiLevelAddress(level)));
    sliders[static_cast<size_t>(level)]->SetPos(step);
    values[static_cast<size_t>(level)]->setText(QString::number(DpiAt(*row, step)));
}

void CSensitivityPage::ShowLevelControls()
{
    for (int i = 0; i < 4; ++i) {
        // With a count of 2, rows 0 and 1 show and rows 2 and 3 stay hidden; their cells in the
        // image are left alone.
        const bool visible = shown && i < levelCount;
        levelButtons[static_cast<size_t>(i)]->setVisible(visible);
        sliders[static_cast<size_t>(i)]->setVisible(visible);
        values[static_cast<size_t>(i)]->setVisible(visible);
    }
}

void CSensitivityPage::ShowSensitivityPage(bool show)
{
    // Set before the load, because LoadSensitivityPage and ShowLevelControls both read it.
    shown = show;
    // The page shows the image as it is now: an undo or a load may have changed it meanwhile.
    if (show && engine->connected == 1)
        LoadSensitivityPage();
    background->setVisible(show);
    levelSelector->setVisible(show);
    ShowLevelControls();
    rateSwitch->setVisible(show);
    rateSelector->setVisible(show);
}

void CSensitivityPage::EnableLevelControls(bool enable)
{
    levelSelector->setEnabled(enable);
    for (int i = 0; i < 4; ++i) {
        levelButtons[static_cast<size_t>(i)]->setEnabled(enable);
        sliders[static_cast<size_t>(i)]->setEnabled(enable);
        values[static_cast<size_t>(i)]->setEnabled(enable);
    }
}

void CSensitivityPage::Enable(bool enable)
{
    // Enabling the page after a job must not revive the level controls of a sensor without steps,
    // hence the second condition.
    EnableLevelControls(enable && levelsApply);
    for (int i = 0; i < 4; ++i)
        levelButtons[static_cast<size_t>(i)]->SetBusy(!enable);
    const bool rate = enable && Family() != kKX63;
    rateSwitch->setEnabled(rate);
    rateSwitch->SetBusy(!enable);
    rateSelector->setEnabled(rate && rateSwitchOn);
}

void CSensitivityPage::OnLevelCount(int position)
{
    const int count = position + 1;
    if (count < 1 || count > 4)
        return;
    // DpiControl holds the active level as well as the count, so the new count is merged into the
    // current value instead of replacing it.
    engine->editImage.SetCell(DpiControl,
                              WithLevelCount(engine->editImage.ValueAt(DpiControl), count));
    levelCount = count;
    engine->SetEditChanged(true);
    ShowLevelControls();
    // The active level must stay among the visible ones: with level 3 active, a count of 2 moves
    // it to level 1.
    if (activeLevel >= count)
        OnActiveLevel(count - 1);
}

void CSensitivityPage::OnActiveLevel(int level)
{
    if (level < 0 || level > 3)
        return;
    engine->editImage.SetCell(DpiControl,
                              WithActiveLevel(engine->editImage.ValueAt(DpiControl), level));
    // Deselecting comes first: when the level is already active, the reverse order would leave its
    // button looking unselected.
    SetLevelSelected(activeLevel, false);
    SetLevelSelected(level, true);
    activeLevel = level;
    engine->SetEditChanged(true);
}

void CSensitivityPage::OnSliderMoved(int level, int step)
{
    if (Blocked() || level < 0 || level > 3)
        return;
    const SensorRow* row = SensorRowOf(Family(), sensorType);
    if (!IsSupported(row))
        return;
    const int address = DpiLevelAddress(level);
    bool changed = engine->editImage.SetCell(address, CodeAt(*row, step)) == 1;
    // This family stores a second code per level, which must follow the same step. SetCell stands
    // left of the ||, so it runs even when the first cell has already changed.
    if (Family() == kKX52)
        changed =
            engine->editImage.SetCell(DpiLevelAuxAddress(level), AuxCodeAt(*row, step)) == 1 ||
            changed;
    values[static_cast<size_t>(level)]->setText(QString::number(DpiAt(*row, step)));
    const ImageCell* cell = engine->editImage.Cell(address);
    // A cell that is already dirty also counts as an edit, even if this move stored the code it
    // had.
    if (changed || (cell && cell->dirty))
        engine->SetEditChanged(true);
}

void CSensitivityPage::OnValueTyped(int level)
{
    if (Blocked() || level < 0 || level > 3)
        return;
    const SensorRow* row = SensorRowOf(Family(), sensorType);
    if (!IsSupported(row))
        return;
    // A negative step means no match: slider and image keep their state. The field's text is not
    // rewritten in either case, so the user can go on typing.
    const int step = StepOfDpi(*row, LeadingDigits(values[static_cast<size_t>(level)]->text()));
    if (step < 0)
        return;
    sliders[static_cast<size_t>(level)]->SetPos(step);
    bool changed = engine->editImage.SetCell(DpiLevelAddress(level), CodeAt(*row, step)) == 1;
    if (Family() == kKX52)
        changed =
            engine->editImage.SetCell(DpiLevelAuxAddress(level), AuxCodeAt(*row, step)) == 1 ||
            changed;
    if (changed)
        engine->SetEditChanged(true);
}

void CSensitivityPage::OnRateSwitch()
{
    rateSwitchOn = !rateSwitchOn;
    // The cell is written before ShowRateState, which reads the interval back from the image to
    // place the selector.
    engine->editImage.SetCell(ReportRate,
                              WithRateSwitch(engine->editImage.ValueAt(ReportRate), rateSwitchOn));
    engine->SetEditChanged(true);
    ShowRateState();
}

void CSensitivityPage::OnReportRate(int position)
{
    if (position < 0)
        return;
    engine->editImage.SetCell(
        ReportRate, WithRateInterval(engine->editImage.ValueAt(ReportRate), RateCodeAt(position)));
    engine->SetEditChanged(true);
}

} // namespace vantor
