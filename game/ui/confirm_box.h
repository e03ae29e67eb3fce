// The yes/no confirmation box. Placeholder until it is built.
#pragma once

class ConfirmBox {
public:
    ConfirmBox();
    virtual ~ConfirmBox();
    ConfirmBox(const ConfirmBox&) = delete;
    ConfirmBox& operator=(const ConfirmBox&) = delete;
};
