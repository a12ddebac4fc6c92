#include "macro/Recorder.h"

#include "macro/CmdList.h"
#include "messages/MessageCatalogue.h"

#include <chrono>

namespace vantor {

int64_t CSystemClock::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CRecorder::CRecorder(CClock& systemClock, CMessageBoxes& messageBoxes,
                     const CKeyStateSource& keyState)
    : clock(&systemClock), boxes(&messageBoxes), keys(&keyState)
{
}

void CRecorder::Start(CLVCmdList* list, int tick, int timing, int insert)
{
    recording = 1;
    target = list;
    tickMs = tick > 0 ? tick : 1;
    timingOn = timing;
    // An empty list has no row to insert before: the recording is appended instead of dropped.
    insertOn = insert && list && list->RowCount() > 0;
    previousTime = clock->NowMs();
    eventSeen = 0;
}

void CRecorder::Stop()
{
    recording = 0;
}

void CRecorder::RecordDelay()
{
    const int64_t now = clock->NowMs();
    // A system clock set back between two events counts as no pause at all.
    const int64_t elapsed = now > previousTime ? now - previousTime : 0;
    previousTime = now;
    if (!eventSeen) {
        eventSeen = 1; // the time before the first event is not part of the recording
        return;
    }
    const int64_t ticks = elapsed / tickMs;
    if (ticks == 0)
        return;
    const int64_t full = ticks / kMaxDelayOperand;
    for (int64_t i = 0; i <= full; ++i) {
        const int count = i < full ? kMaxDelayOperand : static_cast<int>(ticks % kMaxDelayOperand);
        const int result = insertOn ? target->InsertBeforeSelection(OpDelay, count)
                                    : target->Append(OpDelay, count);
        if (result == kListFull) {
            ShowError(*boxes, MsgBufferFull);
            return;
        }
        // No row to take the wait (an empty list, or no single row selected to insert before):
        // the remaining delays would not be taken either, however long the pause was.
        if (result < 0 || (insertOn && result == 0))
            return;
    }
}

int CRecorder::Add(int opcode)
{
    const int result = insertOn ? target->InsertBeforeSelection(opcode) : target->Append(opcode);
    if (result < 0) {
        ShowError(*boxes, MsgBufferFull);
        return 0;
    }
    target->DeselectRow(target->Current());
    target->SelectRow(result);
    return 1;
}

// Searching upwards from the current row, inclusive: the key is held when its press comes before
// its release.
int CRecorder::HeldAtCurrent(int keyCode) const
{
    const int start =
        target->Current() < target->RowCount() ? target->Current() : target->RowCount() - 1;
    for (int i = start; i >= 0; --i) {
        const int opcode = target->Row(i).opcode;
        if (opcode == keyCode)
            return 1;
        if (opcode == (keyCode | kReleaseBit))
            return 0;
    }
    return 0;
}

void CRecorder::ForgetHeldKeys()
{
    lastPressed = 0;
    keyMap.Forget();
}

int CRecorder::OnRecordedKey(int virtualKey, int release)
{
    if (!release) {
        if (virtualKey == lastPressed)
            return 0; // auto-repeat
        lastPressed = virtualKey;
    } else {
        lastPressed = 0;
    }
    if (!recording)
        return 0;
    if (!target) {
        ShowError(*boxes, MsgBadSelectedMacro);
        return 0;
    }
    int code = keyMap.KeyCode(virtualKey, release, *keys);
    if (code == 0)
        return 0;
    if (timingOn)
        RecordDelay();
    if (release) {
        // A release whose press the recording missed gets its press first.
        if (code == KeyPrintScreen || !HeldAtCurrent(code))
            if (!Add(code))
                return 0;
        code |= kReleaseBit;
    }
    return Add(code);
}

int CRecorder::OnRecordedButton(int opcode)
{
    if (!recording)
        return 0;
    if (!target) {
        ShowError(*boxes, MsgBadSelectedMacro);
        return 0;
    }
    if (timingOn)
        RecordDelay();
    return Add(opcode & 0xFF);
}

} // namespace vantor
