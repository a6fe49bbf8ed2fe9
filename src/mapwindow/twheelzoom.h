#pragma once
// Turns wheel angle deltas into zoom steps. A mouse wheel sends 120 per notch; a
// touchpad sends many small deltas, which are summed until they make a notch. Each
// event that completes a notch gives one step (a notch of 240 still gives one), and
// a change of direction starts the sum afresh.

class TWheelZoom {
public:
    static constexpr int kNotch = 120;

    // +1 (zoom in), -1 (zoom out) or 0 (not yet a notch) for the vertical delta.
    int Add(int delta);
    void Reset() { sum_ = 0; }
    int Pending() const { return sum_; }

private:
    int sum_ = 0;
};
