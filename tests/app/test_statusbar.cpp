// The status bar as the user reads it: the task read-outs of field 4 stay whole at the
// main window's first size, the scale field and the cursor read-out belong to the map
// window in front, also after a raster window was opened and closed or a new map came.

#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

#include "desk.h"
#include "filedialoganswers.h"
#include "raster/imimage.h"

namespace test_statusbar_cases {

using desk::Desk;

namespace {

using apptest::FileDialogAnswers;

// A small grey image to open in a raster window.
QString WriteImage(const QString& folder) {
    const QString path = folder + QStringLiteral("/scan.tif");
    auto im = ImImageCreate(40, 30, kImRGB);
    std::fill(im->data.begin(), im->data.end(), uint8_t(120));
    EXPECT_EQ(ImFileSave(path, "TIFF", *im), 1);
    return path;
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Whether a field shows its whole text inside the status bar once the passing message
// ("Карта загружена" and the like, two seconds) is gone.
::testing::AssertionResult Whole(QStatusBar* bar, QLabel* field) {
    bar->clearMessage();
    Settle();
    const int needed = field->fontMetrics().horizontalAdvance(field->text().trimmed());
    const QRect inside = field->geometry();
    if (!field->isVisible()) return ::testing::AssertionFailure() << "hidden";
    if (!bar->rect().contains(inside))
        return ::testing::AssertionFailure() << "outside the bar: " << inside.x() << "+" << inside.width();
    if (field->contentsRect().width() < needed)
        return ::testing::AssertionFailure() << "cut: " << field->contentsRect().width() << " of " << needed
                                             << " px for \"" << field->text().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// Measures a distance between two points of the sample sheet.
void Measure(Desk& d) {
    if (!d.Act("distanceAct")->isChecked()) d.Act("distanceAct")->trigger();
    d.Click(d.At(1000, 1000));
    d.Click(d.At(8000, 9000));
    d.Send(QEvent::MouseMove, d.At(9000, 9500));
}

}  // namespace

// At 792 x 600, a long prompt in field 0: the distance read-out of field 4 is whole; a
// raster window opened and closed leaves the scale field and field 4 to the map window.
TEST(StatusBar, TaskReadoutsAndScaleStayTheMapWindows) {
    Desk d(792, 600);
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    QStatusBar* bar = d.w->ui.statusBar;
    const QString scale = d.Field(5);
    ASSERT_TRUE(scale.startsWith(QStringLiteral("1:")));

    Measure(d);
    ASSERT_TRUE(d.Field(4).startsWith(QStringLiteral("D="))) << d.Field(4).toStdString();
    d.w->updateStatusBar(QString::fromUtf8("Укажите точку,и перемещайте мышь с нажатой левой кнопкой"), 0);
    EXPECT_TRUE(Whole(bar, d.w->statusField4));
    // The longest read-out, the distance over the relief as well.
    d.w->updateStatusBar(QString::fromUtf8("D= 12345.6 (123456.7)м R= 12345.6 (123456.8)м"), 4);
    EXPECT_TRUE(Whole(bar, d.w->statusField4));
    EXPECT_TRUE(Whole(bar, d.w->statusField5));

    // A raster window in front shows its own scale; closed, the map window's comes back.
    const QString image = WriteImage(QFileInfo(d.sheet).path());
    {
        FileDialogAnswers answers({image});
        d.w->openRastr();
    }
    ASSERT_EQ(d.w->mdiArea->subWindowList().size(), 2);
    d.w->mdiArea->activeSubWindow()->close();
    Settle();
    ASSERT_EQ(d.w->activeMapChild(), child);
    EXPECT_EQ(d.Field(5), scale);

    Measure(d);
    EXPECT_TRUE(d.Field(4).startsWith(QStringLiteral("D="))) << d.Field(4).toStdString();
    EXPECT_TRUE(Whole(bar, d.w->statusField4));
}

// The cursor read-out after a new map came in front under a cursor that did not move: it
// is the new map's, as the next mouse move shows it, never the previous map's.
TEST(StatusBar, ReadoutFollowsTheMapInFront) {
    Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* first = d.Open(d.sheet);
    ASSERT_NE(first, nullptr);
    const QPoint middle = first->viewport()->rect().center();
    QCursor::setPos(first->viewport()->mapToGlobal(middle));
    d.Send(QEvent::MouseMove, first->mapToScene(middle));
    const QStringList before{d.Field(1), d.Field(2)};
    ASSERT_FALSE(before[0].trimmed().isEmpty());

    // A sheet a degree further north and east, in a window of its own.
    fixtures::F20SSheetSpec far = fixtures::SampleSheet(QFileInfo(d.sheet).path().toStdString(), "N3799",
                                                        111000.0, 64000.0, 56.0, 38.0);
    const QString farSheet = QString::fromStdString(fixtures::WriteF20SSheet(far).Passport);
    MapChild* second = d.Open(farSheet);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    const QStringList shown{d.Field(1), d.Field(2)};
    EXPECT_NE(shown, before) << shown.join(' ').toStdString();
    QCursor::setPos(second->viewport()->mapToGlobal(middle));
    d.Send(QEvent::MouseMove, second->mapToScene(middle));
    const QStringList moved{d.Field(1), d.Field(2)};
    if (second->viewport()->rect().contains(second->viewport()->mapFromGlobal(QCursor::pos())))
        EXPECT_TRUE(shown == moved || shown[0].trimmed().isEmpty()) << shown.join(' ').toStdString();
}

}  // namespace test_statusbar_cases
