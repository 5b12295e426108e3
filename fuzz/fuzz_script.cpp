// Arbitrary bytes as a script and as a decoded translation table. The passes that only
// change settings and the dialog run in full (those that delete, start programs or write
// shortcuts are left out, and the temporary folder TempMode makes is removed again); the
// readers are also driven directly. Besides "no crash" it
// checks that every line read moves forward and that the texts made stay terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extraction/settings.hpp"
#include "foundation/memory.hpp"
#include "support/ui_recorder.hpp"
#include "foundation/message_text.hpp"
#include "setup/posix/dialog_record.hpp"
#include "setup/program_runner.hpp"
#include "setup/script.hpp"
#include "foundation/ui_operations.hpp"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

void ResetSettings() {
    MemFree(sfxSettings.displayText);
    MemFree(sfxSettings.licenseText);
    memset(&sfxSettings, 0, sizeof(sfxSettings));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* script = text.c_str();  // ends at the first zero byte, as a comment does

    static char name[ScriptTextSize];
    static char value[ScriptTextSize];
    static char parameter[ScriptTextSize];
    const char* end = script + strlen(script);
    for (const char* pos = script; pos != nullptr;) {
        bool hasValue = false;
        const char* next = ReadScriptLine(pos, name, value, &hasValue);
        Check(next == nullptr || (next > pos && next <= end),
              "a line moves forward inside the text");
        Check(
            memchr(name, 0, sizeof(name)) != nullptr && memchr(value, 0, sizeof(value)) != nullptr,
            "name and value stay terminated");
        if (next != nullptr) {
            const char* p = value;
            for (uint32_t i = 0; i < ScriptParameterCount; i++) {
                p = SplitParameter(p, parameter);
                Check(memchr(parameter, 0, sizeof(parameter)) != nullptr,
                      "parameters stay terminated");
            }
            char* block = ReadBlock(next);
            Check(block != nullptr && strlen(block) < ScriptBlockSize,
                  "blocks stay inside their size");
            UnescapeText(block);
            MemFree(block);
        }
        pos = next;
    }

    Recorder().Reset();
    ResetSettings();
    DialogRecord dialog;
    memset(&dialog, 0, sizeof(dialog));
    for (ScriptPass pass :
         {ScriptPass::Init, ScriptPass::Display, ScriptPass::License, ScriptPass::TempFolder})
        RunScript(&dialog, script, pass);
    Check(
        memchr(sfxSettings.scriptDestination, 0, sizeof(sfxSettings.scriptDestination)) != nullptr,
        "the proposed destination stays terminated");
    Check(memchr(dialog.caption, 0, sizeof(dialog.caption)) != nullptr,
          "the caption stays terminated");
    // TempMode made a folder in the system's temporary folder, as a run does; a run ends
    // by removing it, and so does every input here.
    RemoveTempFolder();
    Check(ProposedTempFolder()[0] == 0, "the temporary folder of the input is gone");
    ResetSettings();

    // The same bytes as a decoded translation table.
    std::string table = text;
    messageTable.text = &table[0];
    messageTable.size = static_cast<int32_t>(table.size());
    char out[MessageSlotSize];
    Translate("Close", out, sizeof(out), nullptr, 's');
    Check(strlen(out) < sizeof(out), "a translation fits its buffer");
    for (uint32_t id = 100; id < 160; id++)
        Check(strlen(MessageText(id)) < MessageSlotSize, "message texts fit their slots");
    messageTable.text = nullptr;
    messageTable.size = 0;
    return 0;
}
