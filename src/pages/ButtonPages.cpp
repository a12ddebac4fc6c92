/*
 * Builds and runs three pages of button rows, one page per profile, over the edit image held by
 * the engine. BuildRow makes the row widgets once; PlaceRows and FillSelectors then fit them to
 * the current layout, and ShowProfilePage shows either a page of rows or, when the edit mode is
 * not 0, the macro or script editor. ShowRow turns a button's stored bytes into visible controls,
 * and the handlers go the other way, writing the user's input to the edit image and reporting it
 * through SetEditChanged. PlaceRows has to run before ShowRow, because caption placement reads the
 * geometry set there.
 */
#include "pages/ButtonPages.h"

#include "engine/MainFrameEngine.h"
#include "macro/KeyNames.h"
#include "macro/NumberText.h"
#include "model/FunctionCodec.h"
#include "pages/ControlKit.h"
#include "pages/KeyEvents.h"
#include "pages/Pictures.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace vantor {

namespace {

// Caps the text handed to ParseNumberText, however much is pasted into a field.
constexpr int kMaxTypedChars = 64;
// These are function row numbers, the values DecodeFunction returns and EncodeFunction takes. They
// are not positions in a selector: each button's list may hold other rows in another order, so
// PositionOf and RowAt must convert between the two.
constexpr int kKeyboardRow = 2;
constexpr int kEmulatedHidRow = 3;
constexpr int kKeepshotMouseRow = 4;
constexpr int kKeepshotKeyboardRow = 5;
constexpr int kMacroRow = 6;
constexpr int kLastStringRow = 14;
constexpr int kFastWheelUpRow = 35;
constexpr int kFastWheelDownRow = 36;
constexpr int kLeftButtonRow = 40;
constexpr std::u16string_view kBlankDescription =
    u"                                                         "; // 57 blanks

QString Q(std::u16string_view text)
{
    // A string_view need not end in a null character, so the text is copied into a u16string
    // before Qt converts it.
    return QString::fromStdU16String(std::u16string(text));
}

// Speeds of "Keepshot (Mouse)" normalised to the three steps of the family.
int NormalisedMouseSpeed(int family, int speed)
{
    // Rounds up to the next step of the family, and anything above the second step becomes the
    // third. A speed between steps 0 and 1 therefore becomes step 1, and one equal to a step stays
    // as it is.
    const auto& steps = KeepshotMouseSteps(family);
    if (speed <= steps[0])
        return steps[0];
    if (speed <= steps[1])
        return steps[1];
    return steps[2];
}

// The character of the single-key field that gives `usage` back when typed: the capital letter
// of a letter key, otherwise the key's unshifted character; 0 for a usage no character gives.
char16_t KeyFieldChar(int usage)
{
    if (usage <= 0)
        return 0;
    // Letters are tried first, and as capitals, so that a letter key shows its capital; the second
    // loop would find the small letter.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (CharToUsage(c).usage == usage)
            return c;
    // The shift test matters because the loop runs in character order: '!' (0x21) comes before '1'
    // (0x31), so without it a digit key could be shown as its shifted character.
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        const CharUsage key = CharToUsage(c);
        if (key.usage == usage && key.shift == 0)
            return c;
    }
    return 0;
}

// The description line of a row. Its text is the row's caption text; when the row shows
// parameter controls, each caption word is drawn at the place the row's layout gave it, beside
// its control, instead of where blanks in the text would put it in whatever font the desktop has.
class CCaptionLine : public QLabel
{
public:
    explicit CCaptionLine(QWidget* parent) : QLabel(parent) {}

    // Words with their left edges in the line's own coordinates; empty draws the text as it is.
    void Place(std::vector<std::pair<QString, int>> words)
    {
        placed = std::move(words);
        update();
    }
    const std::vector<std::pair<QString, int>>& Placed() const { return placed; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // With no placed words the label draws its own text. Otherwise QLabel's painting is
        // skipped altogether, or the text would appear a second time under the placed words.
        if (placed.empty()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        for (const auto& [word, x] : placed)
            painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             word);
    }

private:
    std::vector<std::pair<QString, int>> placed;
};

constexpr int kCaptionGap = 3;

// Looks for an exact match, so the speed has to go through NormalisedMouseSpeed first, as ShowRow
// does. A value that is not a step of the family gives 0, the F button.
int SpeedIndex(int family, int speed)
{
    const auto& steps = KeepshotMouseSteps(family);
    for (int k = 0; k < 3; ++k)
        if (steps[static_cast<size_t>(k)] == speed)
            return k;
    return 0;
}

// Pictures of the F, M and S buttons: not selected, selected.
constexpr std::array<std::array<int, 2>, 3> kSpeedPictures = {{
    {pic::Fast, pic::FastSelected},
    {pic::Medium, pic::MediumSelected},
    {pic::Slow, pic::SlowSelected},
}};

} // namespace

// True when choosing `row` would take the plain left click away from the last button that has it.
// If buttons 0 and 3 both hold it, button 0 may change; once only button 3 holds it, button 3 is
// refused every row but kLeftButtonRow. The rule reads the image, so it must be asked before the
// new function is written.
bool LeftButtonRuleRefuses(const CIcKX41Vx& image, const LayoutDescriptor& layout, int profile,
                           int button, int row)
{
    const int family = image.Family();
    // A button whose code or parameter has no address in this family counts as not holding the
    // left click, and ValueAt is not called for it.
    auto holdsPlainLeft = [&](int b) {
        const int code = FunctionCodeAddress(family, profile, b);
        const int param = FunctionParamAddress(family, profile, b, 0);
        return code >= 0 && param >= 0 && image.ValueAt(code) == 1 && image.ValueAt(param) == 1;
    };
    // Nothing can be lost when the choice is the left click itself or the button does not hold it
    // now. A layout without button 0 is not subject to the rule at all.
    if (row == kLeftButtonRow || !holdsPlainLeft(button) || !layout.present[0])
        return false;
    for (int b = 0; b < kPageButtons; ++b)
        if (b != button && layout.present[static_cast<size_t>(b)] && holdsPlainLeft(b))
            return false;
    return true;
}

CButtonPages::CButtonPages(QWidget* parent, CMainFrameEngine& engine_, CMessageBoxes& boxes_,
                           const KeyFieldFactory& keyFields)
    : QObject(parent), engine(&engine_), boxes(&boxes_)
{
    // The backgrounds are created before the rows because Qt stacks later siblings above earlier
    // ones; created afterwards they would cover the controls.
    background = new CPictureLabel(parent, CtlButtonPageBackground);
    background->SetPicture(pic::ButtonPageBackground);
    background->move(416, 108);
    editorBackground = new CPictureLabel(parent, CtlEditorBackground);
    editorBackground->SetPicture(pic::EditorBackground);
    editorBackground->move(416, 108);
    highlight = new CPictureLabel(parent, CtlHighlightPicture);
    highlight->move(24, 112);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSize(9);
    titleFont.setBold(true);
    editorTitle = new QLabel(parent);
    editorTitle->setObjectName(QStringLiteral("editorTitle"));
    editorTitle->setFont(titleFont);
    editorTitle->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    sizeDisplay = new QLabel(parent);
    sizeDisplay->setObjectName(QStringLiteral("sizeDisplay"));
    sizeDisplay->setFont(titleFont);
    sizeDisplay->setGeometry(652, 316, 250, 20);

    // The key fields are attached to the edit image before any row exists, since BuildRow passes
    // `keys` on to the key field factory.
    keys.Attach(engine->editImage, *this);
    for (int p = 1; p <= 3; ++p)
        for (int b = 0; b < kButtonsPerProfile; ++b)
            BuildRow(parent, p, b, keyFields);
    // Child widgets that were not hidden explicitly would appear together with their parent, so
    // everything starts hidden until ShowProfilePage is called.
    HideAll();
}

// Out-of-range numbers are clamped, not rejected: profile 0 gives page 1 and button -1 gives
// button 0. A caller with a wrong number thus gets another row's controls, so check the range
// first where that matters.
RowControls& CButtonPages::Row(int profile, int button)
{
    const int p = std::clamp(profile, 1, 3) - 1;
    const int b = std::clamp(button, 0, kButtonsPerProfile - 1);
    return rows[static_cast<size_t>(p)][static_cast<size_t>(b)];
}

// The key fields count profiles from 0.
void CButtonPages::RedrawKeyField(int profile, int button)
{
    QWidget* field = Row(profile, button).keyCapture;
    auto* text = qobject_cast<QLabel*>(field);
    if (!text) {
        field->update();
        return;
    }
    const Rgb c = keys.TextColor(profile - 1, button);
    text->setText(QString::fromStdU16String(keys.DisplayText(profile - 1, button)));
    text->setStyleSheet(QStringLiteral("background: white; border: 1px solid #8a939e;"
                                       " border-radius: 3px; padding-left: 4px;"
                                       " color: rgb(%1,%2,%3);")
                            .arg(c.red)
                            .arg(c.green)
                            .arg(c.blue));
}

int CButtonPages::Family() const
{
    return engine->editImage.Family();
}

int CButtonPages::Profile() const
{
    return engine->transfer.currentProfile;
}

const LayoutDescriptor* CButtonPages::CurrentLayout() const
{
    // The result can be null, so callers test it; ShowProfilePage, for one, then treats no button
    // as present.
    return Layout(engine->layoutIndex);
}

// Creates the controls of one row and connects them. Each control number is a base for its kind
// and page plus the button number, so the numbers stay unique only while the bases are further
// apart than the buttons of a page. Positions and list entries are left to PlaceRows and
// FillSelectors, as they depend on the layout.
void CButtonPages::BuildRow(QWidget* parent, int profile, int button,
                            const KeyFieldFactory& keyFields)
{
    const size_t pi = static_cast<size_t>(profile - 1);
    RowControls& row = Row(profile, button);
    QFont pageFont(QStringLiteral("Arial"));
    pageFont.setPointSize(9);

    auto combo = [&](int control, int width) {
        auto* c = new QComboBox(parent);
        SetControlNumber(c, control);
        c->resize(width, 22);
        c->setFont(pageFont);
        return c;
    };
    auto edit = [&](int control, int width) {
        auto* e = new QLineEdit(parent);
        SetControlNumber(e, control);
        e->resize(width, 22);
        e->setFont(pageFont);
        return e;
    };
    row.function = combo(kFunctionSelectorBase[pi] + button, 176);
    row.function->setMaxVisibleItems(24);
    // Lets eventFilter see the selector gain focus, which moves the highlight to this button.
    row.function->installEventFilter(this);
    row.consumer = combo(kConsumerSelectorBase[pi] + button, 124);
    row.hidCode = edit(kHidCodeFieldBase[pi] + button, 64);
    row.mouseButton = combo(kMouseButtonSelectorBase[pi] + button, 94);
    // The key is taken from the physical key, as a US keyboard types it.
    row.key = new CUsKeyCharEdit(parent);
    SetControlNumber(row.key, kKeyFieldBase[pi] + button);
    row.key->resize(26, 22);
    row.key->setFont(pageFont);
    row.key->setAlignment(Qt::AlignCenter);
    row.shots = edit(kShotsFieldBase[pi] + button, 34);
    row.speed = edit(kSpeedFieldBase[pi] + button, 40);
    row.clearKeys = new CBitmapButton(parent, kClearKeysBase[pi] + button);
    row.clearKeys->SetPictures(pic::ClearKeys);
    row.clearKeys->SetTooltipText(QStringLiteral("Clear the keys"));
    row.edit = new CBitmapButton(parent, kEditButtonBase[pi] + button);
    row.edit->SetPictures(pic::Edit, pic::EditHover);
    for (int k = 0; k < 3; ++k) {
        auto* s = new CBitmapButton(parent, kSpeedButtonBase[pi][static_cast<size_t>(k)] + button);
        // Starts unselected; SelectSpeed swaps the pictures once the row's stored speed is known.
        s->SetPictures(kSpeedPictures[static_cast<size_t>(k)][0]);
        s->SetTooltipText(k == 0   ? QStringLiteral("Fast")
                          : k == 1 ? QStringLiteral("Medium")
                                   : QStringLiteral("Slow"));
        row.speedButtons[static_cast<size_t>(k)] = s;
        connect(s, &QAbstractButton::clicked, this, [this, button, k] { OnSpeed(button, k); });
    }
    // The plus buttons are numbered ten apart per page: profile 2, button 3 gets kPlusButtonBase +
    // 13.
    row.plus = new CBitmapButton(parent, kPlusButtonBase + 10 * (profile - 1) + button);
    row.plus->SetPictures(pic::PlusButton);
    const int keyControl = kKeyFieldBase[pi] + button;
    if (keyFields)
        row.keyCapture = keyFields(parent, keyControl, keys, profile, button);
    // Reached when no factory was given as well as when the factory returned null, so keyCapture
    // is set from here on and the other methods use it without a test.
    if (!row.keyCapture) {
        auto* text = new QLabel(parent);
        text->setStyleSheet(QStringLiteral("background: white; border: 1px solid #8a939e; "
                                           "border-radius: 3px; padding-left: 4px;"));
        text->setObjectName(QStringLiteral("keyin-%1-%2").arg(profile).arg(button));
        row.keyCapture = text;
    }
    row.keyCapture->resize(230, 22);
    row.keyCapture->setFont(pageFont);
    row.label = new QLabel(parent);
    row.label->setObjectName(QStringLiteral("label-%1-%2").arg(profile).arg(button));
    row.label->setFont(pageFont);
    row.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row.description = new CCaptionLine(parent);
    row.description->setObjectName(QStringLiteral("description-%1-%2").arg(profile).arg(button));
    row.description->setFont(pageFont);
    // The description shares the row's second line with the parameter controls, so it must let
    // mouse clicks through to them.
    row.description->setAttribute(Qt::WA_TransparentForMouseEvents);
    row.description->setText(Q(kBlankDescription));

    // Handlers act on the current profile page only, whichever page's control spoke.
    auto onCurrent = [this, profile](auto handler) {
        // The profile is compared when the signal arrives, not when it is connected, because the
        // current profile changes during the life of the page.
        return [this, profile, handler] {
            if (profile == Profile())
                handler();
        };
    };
    // QComboBox::activated and QLineEdit::textEdited fire for user input only. ShowRow and
    // ShowProfilePage can therefore call setCurrentIndex and setText without their values coming
    // back through the handlers as edits; currentIndexChanged or textChanged would break that.
    connect(row.function, &QComboBox::activated, this,
            onCurrent([this, button] { OnChooseFunction(button); }));
    connect(row.consumer, &QComboBox::activated, this,
            onCurrent([this, button] { OnConsumer(button); }));
    connect(row.hidCode, &QLineEdit::textEdited, this,
            onCurrent([this, button] { OnHidCode(button); }));
    connect(row.mouseButton, &QComboBox::activated, this,
            onCurrent([this, button] { OnMouseButton(button); }));
    connect(row.key, &QLineEdit::textEdited, this, onCurrent([this, button] { OnKey(button); }));
    connect(row.shots, &QLineEdit::textEdited, this,
            onCurrent([this, button] { OnShots(button); }));
    connect(row.speed, &QLineEdit::textEdited, this,
            onCurrent([this, button] { OnWheelSpeed(button); }));
    connect(row.clearKeys, &QAbstractButton::clicked, this,
            onCurrent([this, button] { OnClearKeys(button); }));
    connect(row.edit, &QAbstractButton::clicked, this,
            onCurrent([this, button] { OnEdit(button); }));
}

bool CButtonPages::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only the current page's selectors are compared, so focus reaching a row of another page
        // leaves the highlight alone. The event is passed on in every case, as the selector still
        // has to handle it.
        const int p = Profile();
        for (int b = 0; b < kButtonsPerProfile; ++b)
            if (Row(p, b).function == watched)
                OnHighlight(b);
    }
    return QObject::eventFilter(watched, event);
}

void CButtonPages::SetEditChanged(int changed)
{
    engine->SetEditChanged(changed != 0);
}

// Decodes the function from the image, not from the selector. The first parameter is needed
// besides the code byte because DecodeFunction tells functions apart by both.
int CButtonPages::StoredRow(int profile, int button) const
{
    const int family = Family();
    const int code = engine->editImage.ValueAt(FunctionCodeAddress(family, profile, button));
    return DecodeFunction(family, code, Param(profile, button, 0));
}

int CButtonPages::Param(int profile, int button, int k) const
{
    const int address = FunctionParamAddress(Family(), profile, button, k);
    // A parameter the family has no address for reads as 0, and SetParam below ignores writes to
    // it. Callers can thus treat all families alike without testing addresses.
    return address < 0 ? 0 : engine->editImage.ValueAt(address) & 0xFF;
}

int CButtonPages::SetParam(int profile, int button, int k, int value)
{
    const int address = FunctionParamAddress(Family(), profile, button, k);
    return address < 0 ? 0 : engine->editImage.SetCell(address, value & 0xFF);
}

bool CButtonPages::ParamDirty(int profile, int button, int k) const
{
    const ImageCell* cell =
        engine->editImage.Cell(FunctionParamAddress(Family(), profile, button, k));
    return cell && cell->dirty;
}

// ShowRow calls this before showing what the new function needs, so controls of the previous
// function cannot stay behind.
void CButtonPages::HideParameters(RowControls& row)
{
    row.consumer->hide();
    row.hidCode->hide();
    row.mouseButton->hide();
    row.key->hide();
    row.shots->hide();
    row.speed->hide();
    row.clearKeys->hide();
    row.edit->hide();
    for (CBitmapButton* s : row.speedButtons)
        s->hide();
    row.plus->hide();
    row.keyCapture->hide();
}

void CButtonPages::HideAll()
{
    for (int p = 1; p <= 3; ++p)
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(p, b);
            HideParameters(row);
            row.function->hide();
            row.label->hide();
            row.description->hide();
        }
    background->hide();
    editorBackground->hide();
    highlight->hide();
    editorTitle->hide();
    sizeDisplay->hide();
    if (editorArea) {
        editorArea->ShowEditor(1, false);
        editorArea->ShowEditor(2, false);
    }
    // OnHighlight ignores the button recorded here, so the record has to be reset whenever the
    // picture is hidden or replaced.
    highlighted = kPageButtons - 1;
}

void CButtonPages::SetDescription(int profile, int button, std::u16string_view text)
{
    Row(profile, button).description->setText(Q(text));
}

// Exactly one of the three is drawn selected for k 0 to 2; any other k leaves them all unselected.
void CButtonPages::SelectSpeed(RowControls& row, int k)
{
    for (int i = 0; i < 3; ++i)
        row.speedButtons[static_cast<size_t>(i)]->SetPictures(
            kSpeedPictures[static_cast<size_t>(i)][i == k ? 1 : 0]);
}

// Shows the controls for `functionRow` with values from the image, so the image must already hold
// that function's bytes. For the two Keepshot functions it also writes: values outside the
// permitted set are replaced in the image, so that what is shown and what is stored agree. It does
// not call SetEditChanged itself; that is left to the caller.
void CButtonPages::ShowRow(int profile, int button, int functionRow)
{
    RowControls& row = Row(profile, button);
    HideParameters(row);
    const int family = Family();
    const LayoutDescriptor* layout = CurrentLayout();
    const bool eight = layout && layout->eightButtons;
    std::u16string_view text = kBlankDescription;
    switch (functionRow) {
    case kKeyboardRow:
        keys.Show(profile - 1, button);
        RedrawKeyField(profile, button);
        row.keyCapture->show();
        row.clearKeys->show();
        break;
    case kEmulatedHidRow:
        // The usage is 16 bits wide with its low byte in parameter 0: bytes 0x83 and 0x01 give 1 *
        // 256 + 131 = 387. OnConsumer and OnHidCode split it the same way.
        row.consumer->setCurrentIndex(
            ConsumerPositionOf(Param(profile, button, 1) * 256 + Param(profile, button, 0)));
        row.consumer->show();
        text = kEmulatedHidText;
        break;
    case kKeepshotMouseRow: {
        // A stored button may lie beyond the entries the selector has for this layout; index -1
        // then leaves the selector blank instead of naming a wrong button.
        row.mouseButton->setCurrentIndex(ButtonPositionOf(Param(profile, button, 0), eight) <
                                                 row.mouseButton->count()
                                             ? ButtonPositionOf(Param(profile, button, 0), eight)
                                             : -1);
        if (Param(profile, button, 1) == 0)
            SetParam(profile, button, 1, 1);
        row.shots->setText(QString::number(Param(profile, button, 1)));
        // For the mouse variant parameters 2 and 3 carry the same speed step, so both are
        // rewritten together, here and in OnSpeed.
        const int speed = NormalisedMouseSpeed(family, Param(profile, button, 2));
        SetParam(profile, button, 2, speed);
        SetParam(profile, button, 3, speed);
        SelectSpeed(row, SpeedIndex(family, speed));
        row.mouseButton->show();
        row.shots->show();
        for (CBitmapButton* s : row.speedButtons)
            s->show();
        text = kKeepshotMouseText;
        break;
    }
    case kKeepshotKeyboardRow: {
        const char16_t c = KeyFieldChar(Param(profile, button, 0));
        row.key->setText(c ? QString(QChar(c)) : QString());
        row.shots->setText(QString::number(Param(profile, button, 1)));
        const int stored = Param(profile, button, 2);
        // The keyboard variant stores the steps 1, 2 and 3 in every family. A stored 0 becomes 1
        // with parameter 3 set to 1, and a stored 9 becomes 3 with parameter 3 set to 2. The
        // pictures count from 0, hence speed - 1.
        const int speed = stored <= 1 ? 1 : stored == 2 ? 2 : 3;
        SetParam(profile, button, 2, speed);
        SetParam(profile, button, 3, speed <= 2 ? 1 : 2);
        SelectSpeed(row, speed - 1);
        row.key->show();
        row.shots->show();
        for (CBitmapButton* s : row.speedButtons)
            s->show();
        row.key->setFocus();
        text = kKeepshotKeyboardText;
        break;
    }
    case kFastWheelUpRow:
    case kFastWheelDownRow:
        row.speed->setText(QString::number(Param(profile, button, 0)));
        row.speed->show();
        text = kFastWheelText;
        break;
    default:
        // The macro row and the string rows, 6 to 14, have no inline parameters, only the button
        // that opens their editor.
        if (functionRow >= kMacroRow && functionRow <= kLastStringRow)
            row.edit->show();
        break;
    }
    // The text has to be set first, because PlaceCaptions splits the label's current text into its
    // caption words.
    SetDescription(profile, button, text);
    PlaceCaptions(row, functionRow);
}

// Lays the second line of a parameter row out from left to right: each caption word of the
// description, then the control it names, a gap between any two. The mouse button and consumer
// selectors take the width that is left; nothing overlaps whatever the font's widths.
void CButtonPages::PlaceCaptions(RowControls& row, int functionRow)
{
    // The cast holds because BuildRow creates every description as a CCaptionLine.
    auto* line = static_cast<CCaptionLine*>(row.description);
    struct Item
    {
        QWidget* control; // nullptr: the next caption word
        int width;
        bool flexible;
    };
    // The three speed buttons move as one item. They stand 18 pixels apart, so the group is 36
    // pixels wider than one button: 52 for a button 16 wide.
    const int speedGroup = row.speedButtons[2]->width() + 36;
    // Each table lists the line from left to right. A null control takes the next word of the
    // caption text, so the number of null entries has to match the words in that text. Width 0
    // means it is measured below; the flexible entry keeps 0 so that it adds nothing to `fixed`.
    std::vector<Item> items;
    switch (functionRow) {
    case kKeepshotMouseRow:
        items = {{row.mouseButton, 0, true},
                 {nullptr, 0, false},
                 {row.shots, 0, false},
                 {nullptr, 0, false},
                 {row.speedButtons[0], speedGroup, false}};
        break;
    case kKeepshotKeyboardRow:
        items = {{nullptr, 0, false}, {row.key, 0, false},
                 {nullptr, 0, false}, {row.shots, 0, false},
                 {nullptr, 0, false}, {row.speedButtons[0], speedGroup, false}};
        break;
    case kFastWheelUpRow:
    case kFastWheelDownRow:
        items = {{nullptr, 0, false}, {row.speed, 0, false}, {nullptr, 0, false}};
        break;
    case kEmulatedHidRow:
        items = {{nullptr, 0, false}, {row.consumer, 0, false}};
        break;
    default:
        // Clears positions left from an earlier function; otherwise the line would go on drawing
        // the old words.
        line->Place({});
        return;
    }
    // Blanks only separate words here, so a caption that contains a blank would be taken as two.
    const QStringList words = line->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QFontMetrics metrics(line->font());
    int word = 0;
    int fixed = 0;
    for (Item& item : items) {
        // When the text has fewer words than the table expects, the missing ones get width 0 and
        // nothing is drawn for them.
        if (!item.control)
            item.width = word < words.size() ? metrics.horizontalAdvance(words[word++]) : 0;
        else if (!item.width && !item.flexible)
            item.width = item.control->width();
        fixed += item.width;
    }
    const int left = line->x() - 1;
    const int right = line->x() + line->width();
    // There is one gap less than there are items: five items have four gaps, 12 pixels.
    fixed += kCaptionGap * (static_cast<int>(items.size()) - 1);
    std::vector<std::pair<QString, int>> placed;
    int x = left;
    // The words are consumed a second time in the same order, now to place them, so the counter
    // starts again.
    word = 0;
    for (const Item& item : items) {
        int width = item.width;
        if (item.flexible) {
            width = std::max(right - left - fixed, 48);
            item.control->resize(width, item.control->height());
        }
        if (!item.control) {
            if (word < words.size())
                placed.emplace_back(words[word++], x - line->x());
        } else if (item.control == row.speedButtons[0]) {
            for (int k = 0; k < 3; ++k)
                row.speedButtons[static_cast<size_t>(k)]->move(x + 18 * k, item.control->y());
        } else {
            item.control->move(x, item.control->y());
        }
        // On a fast wheel row with a first word 40 wide, the word is drawn at -1, the 40-wide
        // field starts 43 pixels after `left`, and the second word follows at 86, which is 85 in
        // the line's coordinates.
        x += width + kCaptionGap;
    }
    line->Place(std::move(placed));
}

// Where the caption words of a row are drawn, in the line's coordinates; empty when the line
// shows its text as it is.
std::vector<std::pair<QString, int>> CButtonPages::PlacedCaptions(int profile, int button)
{
    return static_cast<CCaptionLine*>(Row(profile, button).description)->Placed();
}

// Packs the buttons present in the layout into at most six slots without gaps: if buttons 0, 2 and
// 3 are present they take slots 0, 1 and 2. All three pages get the same positions, so changing
// profile needs no new layout. Without a layout the old positions stay.
void CButtonPages::PlaceRows()
{
    const LayoutDescriptor* layout = CurrentLayout();
    if (!layout)
        return;
    for (int p = 1; p <= 3; ++p) {
        int slot = 0;
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(p, b);
            row.slot = -1;
            // Skipped buttons keep slot -1 and their old geometry.
            if (!layout->present[static_cast<size_t>(b)] || slot >= 6)
                continue;
            row.slot = slot;
            const int x = kSlotX;
            const int y1 = kSlotFirstLineY[static_cast<size_t>(slot)];
            const int y2 = kSlotSecondLineY[static_cast<size_t>(slot)];
            row.function->move(x + 70, y1 + 9);
            row.label->setGeometry(x + 6, y1 + 11, 244, 19);
            row.description->setGeometry(x + 6, y2 + 11, 244, 19);
            // Starting positions for the second line. PlaceCaptions later changes the x of
            // controls that stand beside caption words but keeps the y given here.
            row.mouseButton->move(x + 5, y2 + 9);
            row.key->move(x + 36, y2 + 9);
            row.consumer->move(x + 48, y2 + 9);
            row.speed->move(x + 54, y2 + 9);
            row.shots->move(x + 113, y2 + 9);
            row.hidCode->move(x + 176, y2 + 9);
            row.edit->move(x + 202, y2 + 9);
            row.speedButtons[0]->move(x + 207, y2 + 9);
            row.speedButtons[1]->move(x + 225, y2 + 9);
            row.speedButtons[2]->move(x + 243, y2 + 9);
            row.clearKeys->move(x + 240, y2 + 10);
            row.keyCapture->move(x + 6, y2 + 9);
            row.label->setText(Q(ButtonLabel(engine->layoutIndex, b)));
            row.label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
            const QColor colour =
                QColor::fromRgb(kDescriptionColours[static_cast<size_t>(slot % 3)]);
            row.description->setStyleSheet(
                QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
            ++slot;
        }
    }
}

// Fills the lists of all three pages for the current family and layout. It has to run again when
// either changes, because PositionOf and RowAt assume that the entries stand in the order ListOf
// gives.
void CButtonPages::FillSelectors()
{
    const int family = Family();
    const LayoutDescriptor* layout = CurrentLayout();
    // The pages are filled from a new load: no key field holds a capture of the user's yet.
    keys.ClearTouched();
    if (!layout)
        return;
    // addItem appends, so without this a second load would double the lists and shift every
    // position.
    EmptySelectors();
    for (int p = 1; p <= 3; ++p)
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            if (!layout->present[static_cast<size_t>(b)])
                continue;
            RowControls& row = Row(p, b);
            for (int r : ListOf(family, engine->layoutIndex, b))
                row.function->addItem(Q(FunctionName(family, engine->layoutIndex, r)));
            for (const ConsumerEntry& entry : kConsumerList)
                row.consumer->addItem(Q(entry.name));
            for (int i = 0; i < MouseButtonCount(layout->eightButtons != 0); ++i)
                row.mouseButton->addItem(Q(kMouseButtonNames[static_cast<size_t>(i)]));
        }
}

void CButtonPages::EmptySelectors()
{
    for (int p = 1; p <= 3; ++p)
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(p, b);
            row.function->clear();
            row.consumer->clear();
            row.mouseButton->clear();
        }
}

// Shows or hides one page in the current edit mode. Mode 0 shows the rows; other modes hide them
// and hand over to the editor area. The rows are refreshed from the image each time, so anything
// changed while the page was hidden appears now.
void CButtonPages::ShowProfilePage(int profile, bool show)
{
    if (profile < 1 || profile > 3)
        return;
    const LayoutDescriptor* layout = CurrentLayout();
    const int mode = engine->editMode;
    if (mode == 0) {
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(profile, b);
            const bool present = layout && layout->present[static_cast<size_t>(b)];
            row.function->setVisible(show && present);
            row.label->setVisible(show && present);
            row.description->setVisible(show && present);
        }
        background->setVisible(show);
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(profile, b);
            if (show && layout && layout->present[static_cast<size_t>(b)]) {
                const int r = StoredRow(profile, b);
                // The selector is set from the stored function before ShowRow, so both show the
                // same one.
                row.function->setCurrentIndex(PositionOf(Family(), engine->layoutIndex, b, r));
                ShowRow(profile, b, r);
            } else {
                HideParameters(row);
            }
        }
        editorBackground->hide();
        editorTitle->hide();
        sizeDisplay->hide();
    } else {
        for (int b = 0; b < kButtonsPerProfile; ++b) {
            RowControls& row = Row(profile, b);
            row.function->hide();
            row.label->hide();
            row.description->hide();
            HideParameters(row);
        }
        background->hide();
        editorBackground->setVisible(show);
        if (editorArea)
            editorArea->ShowEditor(mode, show);
    }
    // Picture 11 is the one shown while no row has gained focus since the page appeared.
    if (show && layout)
        highlight->SetPicture(layout->highlightPictures[11]);
    if (show)
        highlighted = kPageButtons - 1;
    highlight->setVisible(show);
    if (mode != 0) {
        const int p = engine->transfer.currentProfile;
        int name = -1;
        QRect title;
        if (mode == 1) {
            // Macro names start at index 4, six per profile, and selectedMacro is a button number
            // whose slots begin at button 2. Profile 2, button 3 gives 4 + 6 + 1 = 11. Script
            // names follow from 22, right after profile 3's last macro at 21.
            name = 4 + 6 * (p - 1) + (engine->transfer.selectedMacro - 2);
            title = QRect(84, 267, 220, 18);
        } else {
            name = 22 + engine->transfer.selectedScript;
            title = QRect(168, 267, 92, 18);
        }
        // The index comes from selections kept elsewhere, so a value outside the list clears the
        // title instead of reading past the end.
        if (name >= 0 && name < static_cast<int>(engine->names.size()))
            editorTitle->setText(
                QString::fromStdU16String(engine->names[static_cast<size_t>(name)]));
        else
            editorTitle->clear();
        editorTitle->setGeometry(title);
        editorTitle->setVisible(show);
        const bool enabled = editorArea && editorArea->EditorEnabled();
        sizeDisplay->setText(editorArea ? editorArea->SizeText(mode) : QString());
        sizeDisplay->setStyleSheet(
            enabled ? QStringLiteral("color: black; background: transparent;")
                    : QStringLiteral("color: rgb(225,225,225); background: transparent;"));
        // An editor that draws its own size bar and text replaces this one.
        sizeDisplay->setVisible(show && !editorArea);
    }
}

void CButtonPages::RedrawTexts()
{
    if (engine->currentPage != 0)
        return;
    const int p = Profile();
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        RowControls& row = Row(p, b);
        row.label->update();
        row.description->update();
    }
}

void CButtonPages::EnableProfilePage(int profile, bool enable)
{
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        RowControls& row = Row(profile, b);
        // The list type is spelled out because the pointers have different classes, from which the
        // compiler could not deduce one.
        for (QWidget* w : std::initializer_list<QWidget*>{row.function, row.consumer, row.hidCode,
                                                          row.mouseButton, row.key, row.shots,
                                                          row.speed, row.keyCapture})
            w->setEnabled(enable);
        for (CBitmapButton* w : {row.clearKeys, row.speedButtons[0], row.speedButtons[1],
                                 row.speedButtons[2], row.plus}) {
            w->setEnabled(enable);
            w->SetBusy(!enable);
        }
        // The edit button is handled apart from the others because it has its own disabled
        // picture, used for the hover state too so that it does not react to the mouse.
        row.edit->setEnabled(enable);
        if (enable)
            row.edit->SetPictures(pic::Edit, pic::EditHover);
        else
            row.edit->SetPictures(pic::EditDisabled, pic::EditDisabled);
    }
}

// ---- Handlers ----

void CButtonPages::OnChooseFunction(int button)
{
    const int p = Profile();
    const int family = Family();
    const LayoutDescriptor* layout = CurrentLayout();
    RowControls& row = Row(p, button);
    const int chosen = RowAt(family, engine->layoutIndex, button, row.function->currentIndex());
    // Asked before anything is written. On refusal the image is untouched and still holds the left
    // click, so putting the selector and the row back to kLeftButtonRow restores the display to
    // what is stored.
    if (layout && LeftButtonRuleRefuses(engine->editImage, *layout, p, button, chosen)) {
        row.function->setCurrentIndex(
            PositionOf(family, engine->layoutIndex, button, kLeftButtonRow));
        ShowRow(p, button, kLeftButtonRow);
        ShowError(*boxes, MsgNoLButton);
        return;
    }
    const FunctionEncoding encoding = EncodeFunction(family, chosen);
    // Code and parameters are written before ShowRow, which reads them back. Only the parameters
    // the encoding supplies are set; the remaining bytes keep their values, and ShowRow then
    // brings the Keepshot ones into range.
    engine->editImage.SetCell(FunctionCodeAddress(family, p, button), encoding.code);
    for (int k = 0; k < encoding.paramCount && k < kParamsPerButton; ++k)
        SetParam(p, button, k, encoding.params[static_cast<size_t>(k)]);
    SetDescription(p, button, {});
    ShowRow(p, button, chosen);
    RedrawTexts();
    engine->SetEditChanged(true);
}

void CButtonPages::OnHighlight(int button)
{
    const LayoutDescriptor* layout = CurrentLayout();
    // Focus returning to the same button needs no new picture, and buttons beyond kPageButtons
    // have no highlight.
    if (!layout || button == highlighted || button < 0 || button >= kPageButtons)
        return;
    highlight->SetPicture(layout->highlightPictures[static_cast<size_t>(button)]);
    highlighted = button;
}

// A parameter control acts only while its button holds a function the control belongs to: a
// control left over from another function must never write into this one's bytes.
bool CButtonPages::Holds(int button, std::initializer_list<int> functionRows) const
{
    // The stored function is compared rather than the selector's, since the selector can already
    // show a choice that has not been written.
    const int stored = StoredRow(Profile(), button);
    return std::find(functionRows.begin(), functionRows.end(), stored) != functionRows.end();
}

void CButtonPages::OnConsumer(int button)
{
    const int p = Profile();
    if (!Holds(button, {kEmulatedHidRow}))
        return;
    RowControls& row = Row(p, button);
    const int position = row.consumer->currentIndex();
    // A listed usage is stored at once, for instance 0x0183 as 0x83 and 0x01. The user-defined
    // entry stores nothing: it only opens the number field, and the old usage stays until
    // OnHidCode writes another.
    if (position >= 0 && position < kUserDefinedConsumer) {
        const int usage = ConsumerUsageAt(position);
        SetParam(p, button, 0, usage & 0xFF);
        SetParam(p, button, 1, (usage >> 8) & 0xFF);
        row.hidCode->hide();
    } else if (position == kUserDefinedConsumer) {
        row.hidCode->show();
    }
    engine->SetEditChanged(true);
}

void CButtonPages::OnHidCode(int button)
{
    const int p = Profile();
    if (!Holds(button, {kEmulatedHidRow}))
        return;
    int value = 0;
    ParseNumberText(Row(p, button).hidCode->text().left(kMaxTypedChars).toStdU16String(), value);
    // Only the low 16 bits are kept, so 70000 (0x11170) would be stored as 0x70 and 0x11.
    const int low = value & 0xFF;
    const int high = (value >> 8) & 0xFF;
    // Typing that leaves the value the same, such as a leading zero, does not count as a change.
    if (Param(p, button, 0) == low && Param(p, button, 1) == high)
        return;
    SetParam(p, button, 0, low);
    SetParam(p, button, 1, high);
    engine->SetEditChanged(true);
}

void CButtonPages::OnMouseButton(int button)
{
    const int p = Profile();
    if (!Holds(button, {kKeepshotMouseRow}))
        return;
    const LayoutDescriptor* layout = CurrentLayout();
    // The layout flag must be the one FillSelectors and ShowRow use, or the position would be
    // translated to another button's bit. An absent layout counts as not having eight buttons.
    SetParam(
        p, button, 0,
        ButtonBitAt(Row(p, button).mouseButton->currentIndex(), layout && layout->eightButtons));
    engine->SetEditChanged(true);
}

void CButtonPages::OnKey(int button)
{
    const int p = Profile();
    if (!Holds(button, {kKeepshotKeyboardRow}))
        return;
    const QString text = Row(p, button).key->text();
    // An emptied field clears the key.
    const int usage = text.isEmpty() ? 0 : CharToUsage(text.at(0).unicode()).usage & 0xFF;
    if (usage == Param(p, button, 0))
        return;
    SetParam(p, button, 0, usage);
    // The cell is marked dirty explicitly, whatever mark SetCell left on it.
    if (ImageCell* cell = engine->editImage.Cell(FunctionParamAddress(Family(), p, button, 0)))
        cell->dirty = 1;
    engine->SetEditChanged(true);
}

// The shots and wheel speed fields take 1..255: more becomes 255, 0 becomes 1 unless the field
// was emptied, and a negative number counts as 0. 1 with the value to store, 0 for nothing.
int CButtonPages::ByteField(QLineEdit* field, int& value)
{
    const QString text = field->text();
    int number = 0;
    // Text that is not a number empties the field and leaves the stored byte as it was. Rewriting
    // the field here does not call the handler again, because setText does not emit textEdited.
    if (ParseNumberText(text.left(kMaxTypedChars).toStdU16String(), number) != 1) {
        field->clear();
        return 0;
    }
    if (number > 255) {
        field->setText(QStringLiteral("255"));
        number = 255;
    } else if (number <= 0) {
        // An emptied field is left empty so that the user can type a new number; putting 1 there
        // at once would get in the way. A typed 0 does become 1, and 300 becomes 255.
        if (text.isEmpty())
            return 0;
        field->setText(QStringLiteral("1"));
        number = 1;
    }
    value = number;
    return 1;
}

void CButtonPages::OnShots(int button)
{
    const int p = Profile();
    if (!Holds(button, {kKeepshotMouseRow, kKeepshotKeyboardRow}))
        return;
    int value = 0;
    // ByteField has to come first in the condition, as it fills in the value that is then
    // compared.
    if (!ByteField(Row(p, button).shots, value) || Param(p, button, 1) == value)
        return;
    SetParam(p, button, 1, value);
    engine->SetEditChanged(true);
}

void CButtonPages::OnWheelSpeed(int button)
{
    const int p = Profile();
    if (!Holds(button, {kFastWheelUpRow, kFastWheelDownRow}))
        return;
    int value = 0;
    if (!ByteField(Row(p, button).speed, value) || Param(p, button, 0) == value)
        return;
    SetParam(p, button, 0, value);
    engine->SetEditChanged(true);
}

void CButtonPages::OnSpeed(int button, int k)
{
    const int p = Profile();
    if (k < 0 || k > 2 || !Holds(button, {kKeepshotMouseRow, kKeepshotKeyboardRow}))
        return;
    const int family = Family();
    int speed = 0;
    int repeat = 0;
    // The two functions share the buttons but encode them differently. For k = 2 the mouse variant
    // stores the family's third step in both bytes, the keyboard variant 3 and 2. The pairs must
    // match those ShowRow writes, or the next display would change them.
    if (StoredRow(p, button) == kKeepshotMouseRow) {
        speed = KeepshotMouseSteps(family)[static_cast<size_t>(k)];
        repeat = speed;
    } else {
        speed = k + 1;
        repeat = speed <= 2 ? 1 : 2;
    }
    SetParam(p, button, 2, speed);
    SetParam(p, button, 3, repeat);
    SelectSpeed(Row(p, button), k);
    // The edit is reported according to the dirty marks of the two cells, not merely because a
    // button was clicked.
    if (ParamDirty(p, button, 2) || ParamDirty(p, button, 3))
        engine->SetEditChanged(true);
}

void CButtonPages::OnClearKeys(int button)
{
    const int p = Profile();
    // Both the key field's own state and the parameter bytes are cleared; the function code is
    // kept, so the row stays a keyboard row. Redrawing comes after both, and the focus then goes
    // back to the field for the next keys.
    keys.ClearField(p - 1, button, 1);
    for (int k = 0; k < kParamsPerButton; ++k)
        SetParam(p, button, k, 0);
    RedrawKeyField(p, button);
    Row(p, button).keyCapture->setFocus();
    engine->SetEditChanged(true);
}

void CButtonPages::OnEdit(int button)
{
    // No editor opens while a job is running or without a connected device, since opening a script
    // may itself start a job.
    if (engine->jobRunning || engine->connected != 1)
        return;
    const int p = Profile();
    const int chosen =
        RowAt(Family(), engine->layoutIndex, button, Row(p, button).function->currentIndex());
    TransferState& t = engine->transfer;
    if (chosen == kMacroRow) {
        t.selectedMacro = button;
        // Macro slots are counted from button 2, so button 5 opens slot 3. Buttons outside the
        // slot range open no editor.
        const int slot = button - 2;
        if (slot >= 0 && slot < kMacroSlots) {
            engine->strings.OpenMacro(
                p, slot, t.macroLoaded[static_cast<size_t>(p - 1)][static_cast<size_t>(slot)]);
            engine->SetEditMode(1);
        }
        return;
    }
    if (chosen < 7 || chosen > kLastStringRow)
        return;
    t.selectedMacro = button;
    // String rows 7 to 14 stand for scripts 0 to 7. The selection is stored before the edit mode
    // changes because ShowProfilePage builds the editor's title from it.
    t.selectedScript = chosen - 7;
    const int s = t.selectedScript;
    const StringSlot slot = ScriptSlot(Family(), s);
    const bool loaded = t.scriptLoaded[static_cast<size_t>(s)] != 0;
    // A script that is stored but not yet loaded has to be fetched by a job first, and OpenScript
    // is not called here in that case. An empty or invalid slot has nothing to fetch, so it opens
    // directly like a loaded one.
    if (!loaded && slot.valid && StoredLength(engine->editImage, slot) != 0) {
        engine->SetEditMode(2);
        engine->StartJob(JobKind::LoadScript);
        return;
    }
    engine->strings.OpenScript(s, t.scriptLoaded[static_cast<size_t>(s)]);
    engine->SetEditMode(2);
}

void CButtonPages::OnBack()
{
    engine->LeaveEditor();
}

} // namespace vantor
