/*
 * The dialog only comes and goes: construction and destruction are defaulted.
 */
#include "screens/name_dialog.h"

NameDialog::NameDialog() = default;
NameDialog::~NameDialog() = default;
