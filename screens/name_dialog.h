// The player-name entry dialog. Placeholder until it is built.
#pragma once

class NameDialog {
public:
    NameDialog();
    virtual ~NameDialog();
    NameDialog(const NameDialog&) = delete;
    NameDialog& operator=(const NameDialog&) = delete;
};
