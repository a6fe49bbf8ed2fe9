#pragma once
// The keyboard's share in editing: Escape drops the last entered point, H, R and V are
// remembered while held, the digit keys move (2, 4, 6, 8) and turn (1, 3) the selection
// in small steps, key 5 or the keypad Enter applies the move, turn or quick edit, and
// Delete deletes the selected or picked objects. The map window hands every key press
// here after its own zoom and scroll keys.

class MapChild;
class QKeyEvent;

class TEditKeys {
public:
    static void EditKeyPress(MapChild* window, QKeyEvent* event);

    // A move step in scene units; a turn step is the same number of degrees.
    static constexpr double kStep = 2.0;
    // Scene units of a turn step per radian.
    static constexpr double kUnitsPerRadian = 57.29577951308238;

private:
    static void Escape(MapChild* window);
    static void MoveKey(MapChild* window, int key);
    static void TurnKey(MapChild* window, int key);
    static void Apply(MapChild* window);
    static void Delete(MapChild* window);
};
