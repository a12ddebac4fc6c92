#pragma once

#include "macro/KeyNames.h"

#include <cstdint>

namespace vantor {

class CLVCmdList;
class CMessageBoxes;

// The system time the recorder measures pauses with; tests give it a clock of their own.
class CClock
{
public:
    virtual ~CClock() = default;
    // Milliseconds of the current UTC time.
    virtual int64_t NowMs() = 0;
};

// The system's UTC clock.
class CSystemClock : public CClock
{
public:
    int64_t NowMs() override;
};

// Turns the keys, clicks and pauses of a recording into rows of the target list.
class CRecorder
{
public:
    CRecorder(CClock& clock, CMessageBoxes& boxes, const CKeyStateSource& keys);

    // Starts recording into `target` (nullptr when no macro or script is selected) with the
    // page's toggles; the time until the first event is not recorded.
    void Start(CLVCmdList* target, int tickMs, int timingOn, int insertOn);
    void Stop();
    int IsRecording() const { return recording; }

    // A key event of the recording surface; 1 when a row was added.
    int OnRecordedKey(int virtualKey, int release);
    // A button or wheel opcode of the recording surface; 1 when a row was added.
    int OnRecordedButton(int opcode);
    // The keyboard went elsewhere: keys released there are not held any more, neither for the
    // repeat filter nor for the side a modifier's release reports.
    void ForgetHeldKeys();

private:
    void RecordDelay();
    int Add(int opcode);
    int HeldAtCurrent(int keyCode) const;

    CClock* clock;
    CMessageBoxes* boxes;
    const CKeyStateSource* keys;
    // Which side each modifier was reported on outlives a recording, like the key state itself.
    CRecordingKeyMap keyMap;
    CLVCmdList* target = nullptr;
    int recording = 0;
    int tickMs = 12;
    int timingOn = 1;
    int insertOn = 0;
    int64_t previousTime = 0;
    int eventSeen = 0;
    int lastPressed = 0;
};

} // namespace vantor
