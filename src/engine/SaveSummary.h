#pragma once

#include <string>
#include <vector>

namespace vantor {

class CIcKX41Vx;

// What a save of `image` would write, in the words of the pages: one line per changed button,
// DPI setting, report rate, macro or script header and content, and any other changed byte, each
// with the value the mouse holds and the new one ("?" where the mouse's value was never read).
// Lines come grouped: profiles with their buttons, sensitivity, report rate, macros, scripts,
// other bytes. `layoutIndex` names the buttons and `sensorType` turns level codes into DPI.
std::vector<std::u16string> SaveSummary(const CIcKX41Vx& image, int layoutIndex, int sensorType);

// Where bytes that did not hold after a save lie, in the same words: one short place per
// group ("Profile 2 · Button-4", "Sensitivity · DPI level 2", "Macro: Profile#1, Button-4",
// "address 157"), in address order without repeats.
std::vector<std::u16string> PlacesOf(const CIcKX41Vx& image, int layoutIndex,
                                     const std::vector<int>& addresses);

// The sensor type an image names (0..7), which turns its DPI level codes into DPI.
int SensorTypeOf(const CIcKX41Vx& image);

// What the user is told when bytes did not hold after a save: how many, where, and the question
// whether to save again.
std::u16string UnheldMessage(int bytes, const std::vector<std::u16string>& places);

// The question before a restore writes: the places it changes, then how many bytes, then whether
// unsaved edits are given up.
std::u16string RestoreQuestion(const std::vector<std::u16string>& places, int changes,
                               bool unsavedEdits);

} // namespace vantor
