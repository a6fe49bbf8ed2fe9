// The region's axial meridian and rectangle, and the dialog that asks for the meridian.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QListWidget>

#include "regions/ui/qselectnamefilelist.h"
#include "regions/ui/qsetlosqk.h"
#include "regionstest.h"
#include "support/testapp.h"

namespace test_meridian_cases {

namespace {

using regionstest::Deg;
using regionstest::kDeg;
using regionstest::ScriptedMeridian;

// A worker holding frames: square frames of `side` metres at (x, y) with the given
// meridian in degrees.
struct Frames {
    // SetLosqk reads and writes through PasportReg, so the region record has to exist before a
    // test uses the worker. The input may stay null for modes 1 and 2, which do not ask for a
    // meridian.
    explicit Frames(TMeridianInput* input = nullptr) : worker(QString(), nullptr, input) {
        worker.PasportReg = new TPasportReg0();
    }
    // Five corners as x, y pairs, the first repeated at the end to close the frame: Add(100, 200,
    // 39) spans 100..10100 by 200..10200.
    void Add(double x, double y, double meridianDeg, double side = 10000.0) {
        worker.FrameList.push_back(
            {{x, y, x, y + side, x + side, y + side, x + side, y, x, y}, meridianDeg * kDeg});
    }
    const double* Rect() const { return worker.PasportReg->Rect; }
    TCreatPasportReg worker;
};

TEST(MeridianTexts, ShownAndReadBack) {
    struct Case {
        const char* name;
        double degrees;
        const char *d, *m, *s;
    } shown[] = {
        {"42", 42.0, "42", "0", "0"},
        {"42 0 0.4", 42.0 + 0.4 / 3600.0, "42", "0", "0"},
        {"-75.5", -75.5, "-75", "-30", "0"},
        {"39 30 15", 39.0 + 30.0 / 60 + 15.0 / 3600, "39", "30", "15"},
    };
    // Seconds come out whole, so 0.4 of a second shows as 0. With a negative meridian the parts
    // carry the sign themselves: -75.5 becomes -75 and -30, which add up to the value again when
    // read back.
    for (const Case& c : shown) {
        SCOPED_TRACE(c.name);
        const TDmsTexts t = MeridianToTexts(c.degrees * kDeg);
        EXPECT_EQ(t.Degrees, c.d);
        EXPECT_EQ(t.Minutes, c.m);
        EXPECT_EQ(t.Seconds, c.s);
    }
    struct Read {
        const char* name;
        const char *d, *m, *s;
        double degrees;
    } read[] = {
        {"signs added as they stand", "-27", "30", "0", -26.5},
        {"fractions count in full", "41.5", "30", "0", 42.0},
        {"negative parts", "-75", "-30", "0", -75.5},
        {"no number counts as 0", "x", "", "36", 0.01},
        {"blanks around", " 45 ", "0", "0", 45.0},
    };
    // The sum is degrees + minutes / 60 + seconds / 3600, each part with its own sign: -27 and 30
    // give -27 + 0.5 = -26.5, and 36 seconds alone give 0.01.
    for (const Read& c : read) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Deg(MeridianFromTexts(c.d, c.m, c.s)), c.degrees, 1e-12);
    }
}

TEST(SetLosqk, TwoZonesMeetAtTheMeanMeridian) {
    ScriptedMeridian input;
    Frames f(&input);
    // Frames near 55 degrees north at the eastern edge of zone 7 and the western edge of 8.
    double e7 = 0, n7 = 0, e8 = 0, n8 = 0;
    // The frames lie 2.5 degrees east of meridian 39 and 2.5 degrees west of meridian 45; the
    // proposal is the mean of the two, (39 + 45) / 2 = 42.
    GeoToGauss(55.0 * kDeg, 41.5 * kDeg, 39.0 * kDeg, e7, n7, 1, 1);
    GeoToGauss(55.0 * kDeg, 42.5 * kDeg, 45.0 * kDeg, e8, n8, 1, 1);
    f.Add(e7, n7, 39.0);
    f.Add(e8, n8, 45.0);
    ASSERT_TRUE(f.worker.SetLosqk(0));
    ASSERT_EQ(input.shown.size(), 1u);
    EXPECT_EQ(input.shown[0].Degrees, "42");
    EXPECT_EQ(input.shown[0].Minutes, "0");
    EXPECT_EQ(input.shown[0].Seconds, "0");
    EXPECT_NEAR(Deg(f.worker.PasportReg->AxialMeridian), 42.0, 1e-12);
    // SetLosqk uses the list up: a further call needs its frames added anew, or it returns false.
    EXPECT_TRUE(f.worker.FrameList.empty());
    // Both frames re-projected about 42 degrees: the western one lies west of it, the
    // eastern one east, each half a degree (some 32 km) away.
    const double* r = f.Rect();
    // Rect holds minimum x, minimum y, maximum x, maximum y. The largest x takes in the 10 km side
    // of the eastern frame; the 500 m allow for the rounded 32 km and for the turn of a frame
    // between two meridians.
    EXPECT_NEAR(r[0], -32000.0, 500.0);
    EXPECT_NEAR(r[2], 32000.0 + 10000.0, 500.0);
    double B = 0, L = 0;
    // The smallest x belongs to the western frame's south-west corner. Going to geodetic
    // coordinates about 39 and back to the plane about 42 with the same arguments has to give the
    // very same double, hence the exact comparison below.
    MapFrameToGeo(e7, n7, 39.0 * kDeg, 1, 1, 0, 0, 0, 1, B, L);
    double x = 0, y = 0;
    GeoToMapFrame(B, L, 42.0 * kDeg, 1, 1, 0, 0, 0, 1, x, y);
    EXPECT_EQ(r[0], x);
}

TEST(SetLosqk, Cases) {
    struct Case {
        const char* name;
        int mode;
        bool accept;
        std::optional<TDmsTexts> typed;
        double regionMeridianDeg;  // the passport's before
        double expectMeridianDeg;
        bool asks;
    } cases[] = {
        {"one zone: the proposal is its meridian", 0, true, {}, 0.0, 39.0, true},
        {"cancel keeps the proposal", 0, false, {}, 0.0, 39.0, true},
        {"typed value", 0, true, TDmsTexts{"-27", "30", "0"}, 0.0, -26.5, true},
        {"attach keeps the meridian", 1, true, {}, 39.0, 39.0, false},
        {"remove keeps the meridian", 2, true, {}, 39.0, 39.0, false},
    };
    // Mode 0 asks once and takes the answer; modes 1 and 2 stay with the passport's meridian.
    // Cancelling is no failure: SetLosqk still returns true and the proposal of 39 stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMeridian input;
        input.accept = c.accept;
        input.typed = c.typed;
        Frames f(&input);
        f.worker.PasportReg->AxialMeridian = c.regionMeridianDeg * kDeg;
        f.Add(100.0, 200.0, 39.0);
        f.Add(30000.0, -5000.0, 39.0);
        ASSERT_TRUE(f.worker.SetLosqk(c.mode));
        EXPECT_EQ(input.shown.size(), c.asks ? 1u : 0u);
        EXPECT_NEAR(Deg(f.worker.PasportReg->AxialMeridian), c.expectMeridianDeg, 1e-12);
        // Frames re-projected to -26.5 degrees have other coordinates, and mode 1 unites with the
        // rectangle already in the passport, so both are left out. The rest joins 100..10100 with
        // 30000..40000 in x and 200..10200 with -5000..5000 in y.
        if (f.worker.PasportReg->AxialMeridian == 39.0 * kDeg && c.mode != 1) {
            // The union of the frames as read.
            EXPECT_EQ(f.Rect()[0], 100.0);
            EXPECT_EQ(f.Rect()[1], -5000.0);
            EXPECT_EQ(f.Rect()[2], 40000.0);
            EXPECT_EQ(f.Rect()[3], 10200.0);
        }
    }
}

TEST(SetLosqk, AcceptedAsShownKeepsTheSheetsOwnMeridian) {
    // 39 degrees read back from the dialog misses 39 * pi / 180 by a last bit; the
    // frames of that meridian must not be re-projected (nor the sheets rewritten later).
    const double sheet = 0.6806784082777885;
    ScriptedMeridian input;
    Frames f(&input);
    f.worker.FrameList.push_back({{100.0, 200.0, 10100.0, 10200.0}, sheet});
    ASSERT_TRUE(f.worker.SetLosqk(0));
    // Compared to the last bit, since one bit of difference would make it another meridian and
    // send the points through a projection.
    EXPECT_EQ(f.worker.PasportReg->AxialMeridian, sheet);
    EXPECT_EQ(f.Rect()[0], 100.0);
    EXPECT_EQ(f.Rect()[3], 10200.0);
    // A value typed half a second away is the user's.
    ScriptedMeridian typed;
    // Half a second is about 0.00014 degree, finer than the whole seconds shown, yet it must not
    // be taken for the shown value and replaced by the sheet's meridian.
    typed.typed = TDmsTexts{"39", "0", "0.5"};
    Frames g(&typed);
    g.worker.FrameList.push_back({{100.0, 200.0}, sheet});
    ASSERT_TRUE(g.worker.SetLosqk(0));
    EXPECT_NEAR(Deg(g.worker.PasportReg->AxialMeridian), 39.0 + 0.5 / 3600, 1e-12);
}

TEST(SetLosqk, AttachOnlyGrowsRemoveRebuilds) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Frames f;
        f.worker.PasportReg->AxialMeridian = 39.0 * kDeg;
        const double old[4] = {-50000.0, -50000.0, 50000.0, 50000.0};
        std::copy(old, old + 4, f.worker.PasportReg->Rect);
        f.Add(0.0, 0.0, 39.0);
        f.Add(45000.0, 0.0, 39.0);
        ASSERT_TRUE(f.worker.SetLosqk(mode));
        const double* r = f.Rect();
        // The frames cover 0..55000 by 0..10000. Joined to the old square of -50000..50000 they
        // move the largest x alone; in mode 2 the old square has no part in the result.
        if (mode == 1) {
            EXPECT_EQ(r[0], -50000.0);
            EXPECT_EQ(r[1], -50000.0);
            EXPECT_EQ(r[2], 55000.0);
            EXPECT_EQ(r[3], 50000.0);
        } else {
            EXPECT_EQ(r[0], 0.0);
            EXPECT_EQ(r[1], 0.0);
            EXPECT_EQ(r[2], 55000.0);
            EXPECT_EQ(r[3], 10000.0);
        }
    }
}

TEST(SetLosqk, NothingToDo) {
    ScriptedMeridian input;
    Frames f(&input);
    f.worker.PasportReg->AxialMeridian = 0.25;
    f.worker.PasportReg->Rect[2] = 7.0;
    EXPECT_FALSE(f.worker.SetLosqk(0));
    EXPECT_TRUE(input.shown.empty());
    EXPECT_EQ(f.worker.PasportReg->AxialMeridian, 0.25);

    // Frames without points: the meridian is settled, the rectangle stays.
    f.worker.FrameList.push_back({{}, 39.0 * kDeg});
    f.worker.FrameList.push_back({{}, 45.0 * kDeg});
    EXPECT_TRUE(f.worker.SetLosqk(0));
    EXPECT_NEAR(Deg(f.worker.PasportReg->AxialMeridian), 42.0, 1e-12);
    // There is no point to take a minimum or maximum from, so the old values must survive instead
    // of the start values of such a search.
    EXPECT_EQ(f.worker.PasportReg->Rect[2], 7.0);
    EXPECT_TRUE(f.worker.FrameList.empty());
}

TEST(QSetLosqkDialog, FormShowsAndReadsTheMeridian) {
    TestApp();
    QSetLosqk dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Ввод  осевого меридиана"));
    EXPECT_EQ(dialog.okButton->text(), QString::fromUtf8("Принять"));
    EXPECT_EQ(dialog.cancelButton->text(), QString::fromUtf8("Отменить"));
    EXPECT_EQ(dialog.minimumSize(), QSize(320, 100));
    EXPECT_EQ(dialog.maximumSize(), QSize(341, 106));
    dialog.Losqk = -75.5 * kDeg;
    dialog.ShowLosqk();
    EXPECT_EQ(dialog.lineEdit_g->text(), "-75");
    EXPECT_EQ(dialog.lineEdit_m->text(), "-30");
    EXPECT_EQ(dialog.lineEdit_s->text(), "0");

    dialog.lineEdit_g->setText("41.5");
    dialog.lineEdit_m->setText("30");
    dialog.lineEdit_s->setText("abc");
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once the
    // loop does.
    QTimer::singleShot(0, dialog.okButton, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // 41.5 + 30 / 60 + 0, the last for the text that is no number.
    EXPECT_NEAR(Deg(dialog.Losqk), 42.0, 1e-12);

    QSetLosqk cancelled;
    cancelled.Losqk = 0.5;
    cancelled.ShowLosqk();
    cancelled.lineEdit_g->setText("10");
    QTimer::singleShot(0, cancelled.cancelButton, &QPushButton::click);
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_EQ(cancelled.Losqk, 0.5);
}

}  // namespace

namespace {

TEST(QSelectNameFileListDialog, AppliesTheSelectedNames) {
    TestApp();
    QStringList out{"kept"};
    // The dialog writes through the pointer, so the list has to outlive it. Chosen names are
    // appended: the entry already there stays in front.
    QSelectNameFileList dialog({"N3701.p06", "N3702.p06", "N3703.p06"}, &out);
    EXPECT_EQ(dialog.windowTitle(), "QSelectNameFileList");
    EXPECT_EQ(dialog.pushButton->text(), QString::fromUtf8("Применить"));
    EXPECT_EQ(dialog.listWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
    EXPECT_EQ(dialog.maximumSize(), QSize(1320, 1220));
    ASSERT_EQ(dialog.listWidget->count(), 3);
    dialog.listWidget->item(2)->setSelected(true);
    dialog.listWidget->item(0)->setSelected(true);
    QTimer::singleShot(0, dialog.pushButton, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The order is that of selection, item 2 before item 0, not that of the list.
    EXPECT_EQ(out, (QStringList{"kept", "N3703.p06", "N3701.p06"}));

    QStringList none;
    QSelectNameFileList closed({"a"}, &none);
    QTimer::singleShot(0, &closed, &QDialog::close);
    EXPECT_EQ(closed.exec(), QDialog::Rejected);
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace

}  // namespace test_meridian_cases
