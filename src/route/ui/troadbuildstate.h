#pragma once
// Tells every build and route dialog when a road-graph build starts and ends, so that
// all of them refuse what must wait for it. The state itself is the record's
// `buildRunning`; only the GUI thread changes it.

#include <QObject>

class TRoadBuildState : public QObject {
    Q_OBJECT

public:
    static TRoadBuildState& Instance();
    static bool Running();
    // Sets the record's state and tells the dialogs when it changed.
    void SetRunning(bool running);

signals:
    void runningChanged(bool running);
};
