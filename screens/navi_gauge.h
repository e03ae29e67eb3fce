// The gauge overlay. Placeholder until it is built.
#pragma once

class NaviGauge {
public:
    NaviGauge();
    virtual ~NaviGauge();
    NaviGauge(const NaviGauge&) = delete;
    NaviGauge& operator=(const NaviGauge&) = delete;
};
