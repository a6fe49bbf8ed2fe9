#include "mapwindow/twheelzoom.h"

int TWheelZoom::Add(int delta) {
    if (delta == 0) return 0;
    if ((delta > 0 && sum_ < 0) || (delta < 0 && sum_ > 0)) sum_ = 0;
    // Summed in 64 bits: a flood of huge deltas must not overflow.
    long long sum = static_cast<long long>(sum_) + delta;
    const long long notches = sum / kNotch;
    if (notches == 0) {
        sum_ = int(sum);
        return 0;
    }
    sum_ = int(sum - notches * kNotch);
    return notches > 0 ? 1 : -1;
}
