// The dialog operations on a DialogRecord: POSIX front ends draw from the record instead
// of from window controls.
#include "setup/posix/dialog_record.hpp"
#include "setup/script_window.hpp"

#include "foundation/strings.hpp"

namespace {

// A null handle casts to null, so each operation below does nothing, or returns false, when given
// no window.
DialogRecord* RecordOf(void* window) { return static_cast<DialogRecord*>(window); }

}  // namespace

void SetWindowCaption(void* window, const char* text) {
    if (DialogRecord* record = RecordOf(window))
        StrCopyBounded(record->caption, text, kNameBufferSize);
}

void SetDestinationText(void* dialog, const char* text) {
    if (DialogRecord* record = RecordOf(dialog))
        StrCopyBounded(record->destination, text, kNameBufferSize);
}

void AddDestinationChoice(void* dialog, const char* text) {
    DialogRecord* record = RecordOf(dialog);
    // Choices past kMaxChoices are dropped silently; a negative count is refused too, so the index
    // stays inside the array.
    if (record == nullptr || record->choiceCount < 0 ||
        record->choiceCount >= DialogRecord::kMaxChoices)
        return;
    StrCopyBounded(record->choices[record->choiceCount++], text, kNameBufferSize);
}

bool AskYesNo(void* owner, const char* question, const char* caption) {
    DialogRecord* record = RecordOf(owner);
    // Without an askYesNo callback from the front end, every question is answered "no".
    if (record == nullptr || record->askYesNo == nullptr) return false;
    return record->askYesNo(record->askContext, question, caption);
}

// Only records the end; the front end must notice ended and read endResult itself.
void EndDialogWith(void* dialog, int32_t result) {
    if (DialogRecord* record = RecordOf(dialog)) {
        record->ended = true;
        record->endResult = result;
    }
}

// true only when this call hid the window, so RunProgram shows again just what it hid.
bool HideIfVisible(void* window) {
    DialogRecord* record = RecordOf(window);
    if (record == nullptr || record->hidden) return false;
    record->hidden = true;
    return true;
}

void ShowNormal(void* window) {
    if (DialogRecord* record = RecordOf(window)) record->hidden = false;
}

// RunProgram's wait loop calls this once per step; here the loop simply polls the process.
void DiscardOneMessage() {
    // No window messages on POSIX.
}
