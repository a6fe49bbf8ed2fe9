#pragma once
// Tells every build and route dialog when a road-graph build starts and ends, so that
// all of them refuse what must wait for it and, at its end, take the graph it left; when
// a graph is loaded in any window; and when the record's obstacles change. The state
// itself is the record's `buildRunning`; only the GUI thread changes it, and a
// build's end is told once its result is in place in the record.

#include <QObject>

class TRoadBuildState : public QObject {
    Q_OBJECT

public:
    static TRoadBuildState& Instance();
    static bool Running();
    // Sets the record's state and tells the dialogs when it changed.
    void SetRunning(bool running);
    // Tells the dialogs that the record took a graph other than by a build (one read with
    // "Загрузить граф дорог"), so that every window's buttons follow it.
    void TellGraphLoaded() { emit graphLoaded(); }
    // Tells the route dialogs that obstacles were added or removed (by the dialog `by`, or
    // by a window that closed when null), so that every other one lists them anew.
    void TellObstaclesChanged(const QObject* by) { emit obstaclesChanged(by); }

signals:
    void runningChanged(bool running);
    void graphLoaded();
    void obstaclesChanged(const QObject* by);
};
