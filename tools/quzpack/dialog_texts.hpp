#pragma once
// The captions and control texts of the Windows module's dialogs, as its dialog templates
// (src/resources/dialogs.rc) hold them; a unit test keeps the two identical. Translation
// tables key these texts by dialog name.

#include <cstddef>

struct DialogText {
    const char* dialog;  // the dialog's resource name, the context of its keys
    const char* text;
};

extern const DialogText kDialogTexts[];
extern const size_t kDialogTextCount;

// The dialogs' resource names, in template order.
extern const char* const kDialogNames[];
extern const size_t kDialogNameCount;
