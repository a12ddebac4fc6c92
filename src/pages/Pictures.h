#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRegion>

#include <vector>

namespace vantor {

// The client area of the main window: dialog 103's 569 x 370 dialog units at the template font's
// 96-dpi base units (6 x 13 pixels for "MS Shell Dlg" 8 points).
inline constexpr int kDialogUnitsWide = 569;
inline constexpr int kDialogUnitsHigh = 370;
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;
inline constexpr int kClientWidth = (kDialogUnitsWide * kBaseUnitX * 2 + 4) / 8;   // 853
inline constexpr int kClientHeight = (kDialogUnitsHigh * kBaseUnitY * 2 + 8) / 16; // 601

// The transparent key of the skin and of every bitmap button: pure green.
inline constexpr QRgb kGreenKey = 0xFF00FF00;

// The skin's colours: a graphite frame, light page panels, one amber accent.
namespace skin {
inline const QColor kFrameTop(0x30, 0x36, 0x3f);
inline const QColor kFrameBottom(0x1a, 0x1d, 0x22);
inline const QColor kPanel(0xee, 0xf1, 0xf4);
inline const QColor kPanelEdge(0xb8, 0xc0, 0xc9);
inline const QColor kInk(0x22, 0x26, 0x2c);
inline const QColor kMutedInk(0x7a, 0x82, 0x8c);
inline const QColor kAccent(0xf0, 0x89, 0x2a);
inline const QColor kAccentDark(0xb8, 0x5f, 0x12);
inline const QColor kPlateTop(0x4a, 0x52, 0x5e);
inline const QColor kPlateBottom(0x2e, 0x34, 0x3c);
inline const QColor kLight(0xf2, 0xf4, 0xf6);
} // namespace skin

// Picture numbers the window and its pages name.
namespace pic {
inline constexpr int Icon = 131;
inline constexpr int SaveToMouse = 132;
inline constexpr int LoadFromMouse = 133;
inline constexpr int NoMouse = 284;
inline constexpr int ProductPicture = 0x1DB;
inline constexpr int Loading = 493;
inline constexpr int ClearKeys = 0x1F9;
inline constexpr int PlusButton = 0x1FC;
inline constexpr int ThumbNormal = 0x208;
inline constexpr int ThumbActive = 0x209;
inline constexpr int Cancel = 591;
inline constexpr int Apply = 592;
inline constexpr int SaveToLibrary = 612;
inline constexpr int LoadFromLibrary = 613;
inline constexpr int Skin = 621;
inline constexpr int Tab0Selected = 622;
inline constexpr int Tab0 = 623;
inline constexpr int Tab1Selected = 624;
inline constexpr int Tab1 = 625;
inline constexpr int Ok = 626;
inline constexpr int Download = 628;
inline constexpr int Upload = 629;
inline constexpr int FirstProgress = 633; // 633..657; 633 is the changed marker
inline constexpr int JobStarting = 0x3A2; // the first frame of a job: 0 % moved, not "edited"
inline constexpr int SensitivityBackground = 0x2C3;
inline constexpr int SwitchOn = 709;
inline constexpr int SwitchOff = 711;
inline constexpr int FirstLevelButton = 712; // 712/713 .. 718/719: not selected / selected
inline constexpr int ButtonPageBackground = 720;
inline constexpr int EditorBackground = 721;
inline constexpr int FirstProfileButton = 724; // 724/725 .. 728/729
inline constexpr int FolderSelected = 730;
inline constexpr int Folder = 731;
inline constexpr int DeleteSelected = 732;
inline constexpr int Delete = 733;
inline constexpr int RenameSelected = 734;
inline constexpr int Rename = 735;
inline constexpr int BackSelected = 736;
inline constexpr int Back = 737;
inline constexpr int EditHover = 0x2F9;
inline constexpr int Edit = 0x2FA;
inline constexpr int FastSelected = 0x2FB;
inline constexpr int Medium = 0x2FC;
inline constexpr int Fast = 0x2FD;
inline constexpr int MediumSelected = 0x2FE;
inline constexpr int Slow = 0x2FF;
inline constexpr int SlowSelected = 0x300;
inline constexpr int EditDisabled = 0x308;
inline constexpr int Restart = 836;
inline constexpr int Undo = 0x3A0;
inline constexpr int Redo = 0x3A1;
} // namespace pic

// The picture with resource number `number`, drawn once and kept; a null pixmap for a number the
// program has no picture for. Pure green stays in the picture: the kit keys it out.
QImage PictureImage(int number);
QPixmap Picture(int number);
bool HasPicture(int number);

// The picture with pure green made transparent.
QPixmap KeyedPicture(int number);
QPixmap KeyedPixmap(const QImage& image);

// The union of one-pixel-high runs of pixels that are not pure green; empty for a null image.
QRegion RegionOfNonGreen(const QImage& image);

// Every picture number the program draws, for tests and the screenshot tool.
const std::vector<int>& AllPictureNumbers();

} // namespace vantor
