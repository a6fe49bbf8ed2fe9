// The kilometre grid as the user sees it over the demo region: switched on from the
// "Вид" menu, the display scale chosen in the status bar, the view paged up to the
// region's north edge, where the eastings are written under the lines' ends. At
// 1:200 000 the lines stand closer than their labels are wide: labels are left out so
// that none runs into another; at 1:50 000 every line keeps its label.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/brevane.h"
#include "mapwindow/mapchild.h"
#include "support/scriptedprompter.h"

#include "appworld.h"
#include "demoworld.h"
#include "menuclicks.h"

namespace test_kmgridwindow_cases {

namespace {

using apptest::SpinUntil;

// Chooses `item` in the display-scale chooser when it comes up, and presses its OK.
struct ScaleChoice {
    QString item;
    QTimer timer;
    bool answered = false;
    explicit ScaleChoice(QString choice) : item(std::move(choice)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered) return;
            answered = true;
            timer.stop();
            dialog->setTextValue(item);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        timer.start(5);
    }
};

// What the grid adds to the view: the pixels that differ with the grid on and off.
struct GridInk {
    int width = 0, height = 0;
    std::vector<char> ink;
    GridInk(const QImage& on, const QImage& off) : width(on.width()), height(on.height()) {
        ink.assign(size_t(width) * size_t(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ink[size_t(y) * size_t(width) + size_t(x)] = on.pixel(x, y) != off.pixel(x, y);
    }
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)]; }
};

// An easting line as drawn: its columns and the row of its north end.
struct Line {
    int x = 0, top = 0;
};

struct GridLook {
    std::vector<Line> lines;    // the eastings that reach the north edge, west to east
    int eastEnd = 0;            // where the northings end, or the view's right side
    int longestRun = 0;         // the widest run of inked columns among the labels
    std::vector<bool> labelled; // per line: written left and right of its end
};

// Reads the eastings' labels under the north ends of the lines: a run of inked columns
// is one label where labels stand apart, and runs across several where they overlap.
GridLook Look(const GridInk& g, int ascent, int descent) {
    GridLook look;
    constexpr int kLineRun = 60;
    std::vector<int> tops(size_t(g.width), -1);
    for (int x = 0; x < g.width; ++x)
        for (int y = 0; y + kLineRun < g.height && tops[size_t(x)] < 0; ++y) {
            int run = 0;
            while (run < kLineRun && g.At(x, y + run)) ++run;
            if (run == kLineRun) tops[size_t(x)] = y;
        }
    for (int x = 0; x < g.width;) {
        if (tops[size_t(x)] < 0) {
            ++x;
            continue;
        }
        int end = x, top = tops[size_t(x)];
        while (end < g.width && tops[size_t(end)] >= 0) top = std::min(top, tops[size_t(end++)]);
        look.lines.push_back({(x + end - 1) / 2, top});
        x = end;
    }
    if (look.lines.empty()) return look;
    // Rows of the northings: inked over most of the width.
    auto rowFull = [&](int y) {
        int n = 0;
        for (int x = 0; x < g.width; ++x) n += g.At(x, y);
        return n > g.width / 2;
    };
    look.eastEnd = g.width;
    for (int y = 0; y < g.height; ++y)
        if (rowFull(y)) {
            int x = g.width - 1;
            while (x > 0 && !g.At(x, y)) --x;
            look.eastEnd = std::min(look.eastEnd, x);
        }
    int lo = g.height, hi = 0;
    for (const Line& l : look.lines) lo = std::min(lo, l.top), hi = std::max(hi, l.top);
    const int bandTop = lo + 20 - ascent, bandBottom = hi + 20 + descent;
    // The labels of the northings stand at the east end; they are left out of the band.
    const int right = look.eastEnd - 60;
    std::vector<char> column(size_t(g.width), 0);
    for (int y = bandTop; y <= bandBottom; ++y) {
        if (rowFull(y) || rowFull(y - 1) || rowFull(y + 1)) continue;
        for (int x = 0; x < right; ++x)
            if (g.At(x, y)) column[size_t(x)] = 1;
    }
    for (int x = 0, run = 0; x < right; ++x) {
        run = column[size_t(x)] ? run + 1 : 0;
        look.longestRun = std::max(look.longestRun, run);
    }
    for (const Line& l : look.lines) {
        auto inked = [&](int from, int to) {
            for (int x = from; x <= to; ++x)
                if (x >= 0 && x < right && column[size_t(x)]) return true;
            return false;
        };
        look.labelled.push_back(inked(l.x - 9, l.x - 4) && inked(l.x + 4, l.x + 9));
    }
    return look;
}

}  // namespace

TEST(KmGridWindow, LabelsStandApartAtEveryScale) {
    apptest::DemoWorld world("kmgrid_window");
    ASSERT_TRUE(world.demo.ok);
    auto w = world.StartWindow(std::make_unique<TScriptedPrompter>());
    ASSERT_NE(w, nullptr);
    MapChild* child = apptest::OpenMap(*w, world.Region());
    ASSERT_NE(child, nullptr);
    const QFont font("Times", 14, QFont::Bold);
    const QFontMetrics fm(font, child->viewport());
    // One easting label: its two parts either side of the line.
    const int labelWidth = 2 * fm.horizontalAdvance(QStringLiteral("00")) + 6;

    struct Case {
        const char* scale;
        bool thinned;
    };
    const Case cases[] = {{"200000", true}, {"50000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // "Карта загружена" hides the fields for its two seconds: they are back.
        w->ui.statusBar->clearMessage();
        QApplication::processEvents();
        ASSERT_TRUE(w->statusField5->isVisible());
        {
            ScaleChoice choice(QString::fromLatin1(c.scale));
            const QPoint at = w->statusField5->rect().center();
            QTest::mousePress(w->statusField5, Qt::LeftButton, {}, at);
            ASSERT_TRUE(choice.answered);
            QTest::mouseRelease(w->statusField5, Qt::LeftButton, {}, at);
        }
        ASSERT_TRUE(w->statusField5->text().contains(QString::fromLatin1(c.scale))) << w->statusField5->text().toStdString();
        // Paged up to the region's north edge.
        for (int i = 0; i < 200 && child->verticalScrollBar()->value() > child->verticalScrollBar()->minimum(); ++i)
            QTest::keyClick(child, Qt::Key_PageUp);
        ASSERT_EQ(child->verticalScrollBar()->value(), child->verticalScrollBar()->minimum());
        QApplication::processEvents();

        ASSERT_FALSE(w->ui.SetkaGKAct->isChecked());
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.SetkaGKAct));
        ASSERT_TRUE(w->ui.SetkaGKAct->isChecked());
        const QImage on = child->viewport()->grab().toImage();
        ASSERT_TRUE(apptest::ChooseFromMenu(w->ui.menuBar, w->ui.SetkaGKAct));
        const QImage off = child->viewport()->grab().toImage();
        const GridLook look = Look(GridInk(on, off), fm.ascent(), fm.descent());

        ASSERT_GE(look.lines.size(), 3u);
        // No label runs into the next: each run of ink is one label at most.
        EXPECT_LE(look.longestRun, labelWidth);
        int labelled = 0, inside = 0;
        for (size_t i = 0; i < look.lines.size(); ++i) {
            if (look.lines[i].x < 30 || look.lines[i].x > look.eastEnd - 90) continue;
            ++inside;
            labelled += look.labelled[i];
        }
        ASSERT_GE(inside, 2);
        if (c.thinned) {
            EXPECT_GE(labelled, 2);
            EXPECT_LT(labelled, inside);
        } else {
            EXPECT_EQ(labelled, inside);
        }
    }
    child->prompter = nullptr;
    w->mdiArea->closeAllSubWindows();
}

}  // namespace test_kmgridwindow_cases
