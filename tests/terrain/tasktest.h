#pragma once
// The task mouse handling under test: a map window over the Krassowsky plane of the
// terrain tests with the task input installed, every hand-over to another tool
// recorded by a stand-in, and mouse events sent at viewport pixels as a user makes them.

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "mapwindow/mapchild.h"
#include "model/trectd.h"
#include "support/scriptedprompter.h"
#include "terrain/qanglepoint.h"
#include "terrain/taskinput.h"
#include "terraintest.h"

namespace tasktest {

class StandInInput : public TTaskInput {
public:
    std::vector<std::string> log;
    TScriptedPrompter prompter;
    TRectD rect;
    QPointF point;
    // The slope answer; realSlope uses the window's matrices.
    bool realSlope = false;
    int slopeCode = 0;
    double steepness = 0.0, aspect = 0.0;
    // Runs with the open azimuth dialog (after the window filled it), then it closes.
    std::function<void(QAnglePoint*)> onDialog;
    QString dialogTitle;
    int dialogMode = 0;

protected:
    void SearchSites(MapChild*, const TRectD& r) override {
        log.push_back("sites");
        rect = r;
    }
    void Show3DFragment(MapChild*) override { log.push_back("3d.fragment"); }
    void Show3DAtPoint(MapChild*, QPointF p) override {
        log.push_back("3d.point");
        point = p;
    }
    void IdentObjsInRect(MapChild*, const TRectD& r) override {
        log.push_back("ident");
        rect = r;
    }
    int ShowSlope(MapChild* w, QPointF p, double* s, double* a, bool show) override {
        log.push_back(show ? "slope.show" : "slope.close");
        if (realSlope) return TTaskInput::ShowSlope(w, p, s, a, show);
        if (!show) return 0;
        *s = steepness;
        *a = aspect;
        return slopeCode;
    }
    void RunAngleDialog(QAnglePoint* d) override {
        log.push_back("dialog");
        dialogTitle = d->windowTitle();
        dialogMode = d->pr_task;
        if (onDialog) onDialog(d);
    }
    TUserPrompter* Prompter() override { return &prompter; }
};

struct TaskWindow : terraintest::MapWindow {
    TaskWindow() {
        v().SetTaskInput(&input);
        v().show();
    }
    // The scene point under a viewport pixel, as the window takes it from an event.
    QPointF At(QPoint px) { return v().mapToScene(px); }
    TPnt MapAt(QPoint px) {
        TPnt m;
        const QPointF s = At(px);
        v().SceneToMap(s.x(), s.y(), &m.X, &m.Y);
        return m;
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                          ? (type == QEvent::MouseMove ? heldButtons : Qt::NoButton)
                                          : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(v().viewport()->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(v().viewport(), &e);
    }
    void Press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        heldButtons = b;
        Mouse(QEvent::MouseButtonPress, at, b, m);
    }
    void Release(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        heldButtons = Qt::NoButton;
        Mouse(QEvent::MouseButtonRelease, at, b, m);
    }
    void Move(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) { Mouse(QEvent::MouseMove, at, Qt::NoButton, m); }
    void Click(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Press(at, b, m);
        Release(at, b, m);
    }
    void DoubleClick(QPoint at) {
        Click(at);
        Mouse(QEvent::MouseButtonDblClick, at);
        Release(at);
    }

    StandInInput input;
    Qt::MouseButtons heldButtons = Qt::NoButton;
};

// A field of the azimuth dialog's form by its object name.
inline QLineEdit* Edit(QAnglePoint* d, const char* name) { return d->findChild<QLineEdit*>(name); }

// The texts sent to one status field, in order.
inline QStringList Field(const QSignalSpy& spy, int field) {
    QStringList out;
    for (const QList<QVariant>& args : spy)
        if (args.at(1).toInt() == field) out << args.at(0).toString();
    return out;
}

}  // namespace tasktest
