/*
 * Runs one update session from the question to the process exit status. UpdateMain takes the
 * instance lock, hands the file lists and names to Setup, then shows the question until
 * UpdateDialogProc reports that the dialog has ended. The Setup object carries the state between
 * these steps: Configure has to come before the first question, because the update button acts on
 * what Setup then holds.
 */
#include "updater/update_program.h"

#include "host/window/message_box.h"
#include "updater/file_lists.h"

#include <cstdio>
#include <string>

namespace updater {

namespace {

// "%s　を\nアップデートしますか？"
constexpr const char* kQuestionFormat =
    "%s\x81\x40\x82\xf0\n\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr const char* kCaptionFormat = "%s Updata";
// Shift-JIS bytes, two for each of the six characters here; the half-width kana of the cancel
// label take one byte each.
constexpr const char* kUpdateLabel = "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67";  // "アップデート"
constexpr const char* kCancelLabel = "\xb7\xac\xdd\xbe\xd9";                              // "ｷｬﾝｾﾙ"
// "インストールがされてませんでした。\nインストールを行ってからアップデートしてください。"
constexpr const char* kNotInstalledText =
    "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xaa\x82\xb3\x82\xea\x82\xc4\x82\xdc\x82\xb9\x82\xf1\x82"
    "\xc5\x82\xb5\x82\xbd\x81\x42\n\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xf0\x8d\x73\x82\xc1\x82"
    "\xc4\x82\xa9\x82\xe7\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42";
constexpr const char* kConfirmCaption = "\x8a\x6d\x94\x46";  // "確認"

}  // namespace

const char* InstanceKey() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const std::string key = std::string(kWindowClassName) + "|" + kGameTitle;
    return key.c_str();
}

int CreateHiddenWindow(host::sys::InstanceLock* lock, int singleInstance) {
    if (!singleInstance) return 1;
    return lock && lock->Acquire(InstanceKey()) ? 1 : 0;
}

int UpdateDialogProc(Setup* setup, int command, int* exitCode) {
    if (command != kDialogUpdateButton) {
        *exitCode = 0;
        return 1;
    }
    // Returning 0 leaves exitCode untouched and makes UpdateMain ask again, so the user can still
    // cancel.
    if (!setup->Installed()) {
        host::window::MessageBox(setup->OwnerWindow(), kNotInstalledText, kConfirmCaption,
                                 host::window::MB_OK | host::window::MB_ICONWARNING);
        return 0;
    }
    *exitCode = setup->Update() == 0 ? 0 : kUpdateFailedStatus;
    return 1;
}

int UpdateMain(Setup* setup) {
    // Local to UpdateMain, so the lock object outlives the whole question loop and the copying.
    host::sys::InstanceLock lock;
    if (!CreateHiddenWindow(&lock, 1)) {
        // A lock that could not be made has said why on the debugger output.
        std::fprintf(stderr,
                     lock.Failed() ? "update: cannot check for another copy\n" : "update: another copy is running\n");
        return kUpdateNotStartedStatus;
    }

    const char* installList[kInstallListCount + 1];
    // The inclusive bound also fills the extra last slot, where Configure expects the list's end.
    for (int i = 0; i <= kInstallListCount; ++i) installList[i] = kInstallFileList[i];
    // Entry 0 of the table is replaced, so the list starts with the game's executable.
    installList[0] = kGameExecutable;
    setup->Configure(installList, kUpdateFileList, kLabelList, nullptr, nullptr, kBrand, kGameTitle, kGameFolderName,
                     kRequiredMegabytes);

    char caption[kSetupTextSize];
    char question[kSetupTextSize];
    std::snprintf(caption, sizeof caption, kCaptionFormat, kGameTitle);
    std::snprintf(question, sizeof question, kQuestionFormat, kGameTitle);
    const host::window::BoxButton buttons[] = {{kDialogUpdateButton, kUpdateLabel},
                                               {kDialogCancelButton, kCancelLabel}};
    int exitCode = 0;
    for (;;) {
        bool chosen = false;
        int answer = host::window::MessageBoxButtons(nullptr, question, caption, buttons, 2, kDialogUpdateButton,
                                                     kDialogCancelButton, &chosen);
        // A question nobody saw is not a cancel: the update never started.
        if (!chosen) return kUpdateNotStartedStatus;
        // Update's result is folded before it gets here: 0 gives status 0, while 3 failed files or
        // -1 both give 1.
        if (UpdateDialogProc(setup, answer, &exitCode)) break;
    }
    return exitCode;
}

}  // namespace updater
