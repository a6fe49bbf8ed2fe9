/*
 * Adapts the window's renderer interface to the library's free drawing functions, casting the int
 * flags to DrawFlags and wrapping a given progress bar for the duration of one call.
 */
#include "mapwindow/maprenderer.h"

#include <QProgressBar>

#include "model/tmap.h"
#include "render/drawmap.h"

namespace {

// Steps the main window's progress bar for the renderer, which knows no widgets.
class ProgressBarSteps : public TDrawProgress {
public:
    explicit ProgressBarSteps(QProgressBar* bar) : bar_(bar) {}
    void SetRange(int minimum, int maximum) override { bar_->setRange(minimum, maximum); }
    void SetValue(int value) override { bar_->setValue(value); }
    int Value() const override { return bar_->value(); }

private:
    QProgressBar* bar_;
};

class LibraryRenderer : public TMapRenderer {
public:
    bool DrawMap(QPainter* painter, TObj* map, int flags, QProgressBar* bar, double factor) override {
        // The leading :: is needed: unqualified, the name would find this member function instead.
        if (!bar) return ::DrawMap(painter, map, DrawFlags(flags), nullptr, factor);
        ProgressBarSteps steps(bar);
        return ::DrawMap(painter, map, DrawFlags(flags), &steps, factor);
    }
    bool DrawUserMap(QPainter* painter, TObj* map, int flags, bool log, double factor) override {
        // A null map or one that is not a TMap gives null here, so the result is false and nothing
        // is drawn.
        TMap* m = dynamic_cast<TMap*>(map);
        return m && ::DrawUserMap(painter, m, DrawFlags(flags), log, factor);
    }
};

}  // namespace

TMapRenderer* DefaultMapRenderer() {
    // Built on the first call and kept until program exit; callers must not delete it.
    static LibraryRenderer renderer;
    return &renderer;
}
