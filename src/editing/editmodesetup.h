#pragma once
// The set-up of the edit modes of a map window: what each code prepares (view tool,
// prompt, cursor, picking) before the mouse handlers take over, and the undo of code 9,
// which runs at once.

class MapChild;

// 1 when the mode is ready; -40 for code 24 in a window without relief matrices; for
// code 9 the result of the undo, which has already ended through FinishEditOp.
int SetupEditMode(MapChild* window, int mode);
