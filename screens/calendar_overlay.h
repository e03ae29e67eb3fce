// The calendar overlay. Placeholder until the overlays are built.
#pragma once

class CalendarOverlay {
public:
    CalendarOverlay();
    virtual ~CalendarOverlay();
    CalendarOverlay(const CalendarOverlay&) = delete;
    CalendarOverlay& operator=(const CalendarOverlay&) = delete;

    void Reset();
};
