#pragma once
// A map renderer for the main-window tests that counts the maps a window draws: with
// `draw` it draws them with the library's renderer, as the program does, else it only
// counts (the window's images stay blank).

#include "mapwindow/maprenderer.h"

namespace apptest {

class CountingRenderer : public TMapRenderer {
public:
    explicit CountingRenderer(bool draw = true) : draw_(draw) {}
    bool DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double factor) override {
        ++calls;
        return !draw_ || DefaultMapRenderer()->DrawMap(painter, map, flags, bar, factor);
    }
    bool DrawUserMap(QPainter* painter, TObj* map, int flags, bool log, double factor) override {
        ++calls;
        return !draw_ || DefaultMapRenderer()->DrawUserMap(painter, map, flags, log, factor);
    }
    int calls = 0;

private:
    bool draw_;
};

}  // namespace apptest
