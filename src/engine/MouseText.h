#pragma once

#include "model/AddressMap.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace vantor {

class CIcKX41Vx;

inline constexpr int kMouseTextFormat = 1;
inline constexpr int kTextMacros = kMaxProfiles * kMacroSlots;

// Which parts of a mouse a text holds: profiles 1..3, the sensitivity settings, the report rate,
// the 18 macros (profile-major, slot-minor) and the scripts.
struct TextParts
{
    std::array<bool, kMaxProfiles> profiles{};
    bool sensitivity = false;
    bool reportRate = false;
    std::array<bool, kTextMacros> macros{};
    std::array<bool, kMaxScripts> scripts{};
};

// Everything a mouse of `family` has; with `onlyProfile` (1..3) that profile's buttons and macros.
TextParts MouseParts(int family, int onlyProfile = 0);

// The mouse a text is for.
struct MouseTextHeader
{
    int format = kMouseTextFormat;
    int vendorId = 0;
    int productId = 0;
    int modelCode = 0;
    int layoutIndex = 0;
};

// A place in a text and what is wrong there; line and column count from 1, 0 when unknown.
struct TextError
{
    int line = 0;
    int column = 0;
    QString what;
};

// "FILE:LINE:COLUMN: what", as compilers name a place in a file.
QString TextErrorLine(const QString& file, const TextError& error);

// The addresses a text of `parts` needs first: settings, buttons and the strings' headers.
std::vector<int> TextHeaderAddresses(int family, const TextParts& parts);
// The instruction bytes it needs next, once the headers are in `image`: each string's stored
// bytes, and as many more as `longer` gives for the strings an applied text makes longer.
std::vector<int>
TextStringAddresses(const CIcKX41Vx& image, const TextParts& parts,
                    const std::array<int, kTextMacros + kMaxScripts>* longer = nullptr);

// The layout a KX63 mouse shows once LayoutFlags is known; other families keep `layoutIndex`.
int TextLayoutOf(const CIcKX41Vx& image, int layoutIndex);

// The parts of `image` as text. Values the window cannot name (a function code of no function,
// a run mode of no mode, a string longer than its slot) are left out with a comment, so that
// applying the text leaves them as they are.
QString WriteMouseText(const CIcKX41Vx& image, const MouseTextHeader& header,
                       const TextParts& parts);

// A text read back: its header, the parts it names, and the values to set into a mouse's image.
class CMouseText
{
public:
    CMouseText();
    ~CMouseText();
    CMouseText(CMouseText&&) noexcept;
    CMouseText& operator=(CMouseText&&) noexcept;

    // Reads `text`: TOML syntax, the header, every name and the form of every value. 1, or 0
    // with the first fault in `error`.
    int Parse(const QString& text, TextError& error);

    const MouseTextHeader& Header() const { return header; }
    const TextParts& Parts() const { return parts; }
    // Per string (macros, then scripts): the bytes its rows take, 0 where the text names none.
    const std::array<int, kTextMacros + kMaxScripts>& StringLengths() const { return lengths; }

    // Sets the text's values into `image`, which holds what the mouse holds at the addresses the
    // text needs, through SetCell: only what differs becomes dirty. A new value must be one the
    // window offers (a DPI on the sensor's steps, a string that fits its slot); a value the mouse
    // already holds is kept as it is. 1, or 0 with the fault in `error` and `image` untouched.
    int SetInto(CIcKX41Vx& image, TextError& error) const;

    struct Document;

private:
    int Walk(CIcKX41Vx& image, bool namesOnly, TextError& error) const;

    std::unique_ptr<Document> doc;
    MouseTextHeader header;
    TextParts parts;
    std::array<int, kTextMacros + kMaxScripts> lengths{};
};

// A copy of `image` that never reaches a mouse, to try a text on before it is set for real.
std::unique_ptr<CIcKX41Vx> TextScratchCopy(const CIcKX41Vx& image);

// Why a text does not fit the mouse in one line, or empty when it does. `layoutKnown` is false
// before the first read of a KX63 mouse, whose layout LayoutFlags may still raise by one.
QString TextFitRefusal(const MouseTextHeader& header, int vendorId, int productId, int modelCode,
                       int layoutIndex, bool layoutKnown);

// The nearest of `names` to `word` when it is close enough to be a slip of the keyboard.
QString NearestName(const QString& word, const QStringList& names);

} // namespace vantor
