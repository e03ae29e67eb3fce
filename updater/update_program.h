// The update program's shell: the single-instance rule, the question with its
// two buttons, and the update on request.
#pragma once
#include "host/sys/instance.h"
#include "updater/setup.h"

namespace updater {

constexpr int kDialogUpdateButton = 1008;
constexpr int kDialogCancelButton = 2;

// Key of the single-instance lock: the hidden window's class and title, which a
// second copy looked for.
const char* InstanceKey();

// Takes the single-instance lock when asked to. 0 when another copy runs. No
// window is made: nothing looks for one here, and the boxes need no owner.
int CreateHiddenWindow(host::sys::InstanceLock* lock, int singleInstance);

// Acts on the button the question was answered with. 1 when the dialog ends
// (exitCode set), 0 when it stays open. Any answer but the update button
// cancels.
int UpdateDialogProc(Setup* setup, int command, int* exitCode);

// Exit statuses besides 0 (a cancel or a finished update).
constexpr int kUpdateFailedStatus = 1;      // files could not be updated, or none was found to update
constexpr int kUpdateNotStartedStatus = 2;  // another copy runs, or nobody saw the question

// The program entry with the program's Setup object: its exit status.
int UpdateMain(Setup* setup);

}  // namespace updater
