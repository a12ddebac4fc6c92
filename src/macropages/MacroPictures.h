#pragma once

#include "macro/Instruction.h"

#include <QIcon>
#include <QPixmap>

#include <array>

namespace vantor {

// The row icons by row kind: key down, key up, button down, button up, wheel down, wheel up,
// delay, consumer, motion, control.
inline constexpr std::array<int, kRowKinds> kRowIconPictures = {696, 697, 700, 702, 698,
                                                                699, 703, 704, 705, 706};

// Pictures of the macro and script pages.
namespace macropic {
inline constexpr int Delete = 739;
inline constexpr int DeleteOver = 740;
inline constexpr int Clear = 741;
inline constexpr int ClearOver = 742;
inline constexpr int MoveDown = 743;
inline constexpr int MoveDownOver = 744;
inline constexpr int MoveUp = 745;
inline constexpr int MoveUpOver = 746;
inline constexpr int InsertOff = 747;
inline constexpr int InsertOn = 748;
inline constexpr int TimingOff = 749;
inline constexpr int TimingOn = 750;
inline constexpr int StartRecord = 751;
inline constexpr int StartRecordOver = 752;
inline constexpr int StopRecord = 753;
inline constexpr int StopRecordOver = 754;
inline constexpr int FireOff = 755;
inline constexpr int FireOn = 756;
inline constexpr int KeepFiringOff = 757;
inline constexpr int KeepFiringOn = 758;
inline constexpr int LoopOff = 759;
inline constexpr int LoopOn = 760;
} // namespace macropic

// The 24 x 16 icon of a row kind; a null icon for a kind outside 0..9.
QIcon RowIcon(int kind);
QPixmap RowIconPixmap(int kind);

// A picture of the macro and script pages by number, pure green keyed out; null for a number
// these pages do not draw.
QPixmap MacroPagePicture(int number);

} // namespace vantor
