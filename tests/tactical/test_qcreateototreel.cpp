// The tactical object builder: what each drawing method stores, the characteristics
// asked for, the refusals and failures, re-arming and the announcement.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <cmath>

#include "editing/qqorharobj.h"
#include "model/cp1251.h"
#include "tacticalwindow.h"
#include "tactical/myswichspec.h"
#include "tactical/ui/qcreateoto.h"
#include "tactical/ui/qcreateototreel.h"

namespace test_qcreateototreel_cases {

using namespace tactest;

namespace {

// The struct joins a tactical window, the builder its view makes, and a runner that stands in for
// the characteristics dialog, so CreateObject runs to its end with no user. A case picks a type
// with Choose, sets the dialog's reply with Answer, calls CreateObject, then reads the result
// through Last, Points and Sem. The runner is set through a static call and captures this window,
// so the newest window or Answer takes over all dialogs; keep one BuilderWindow alive at a time.
struct BuilderWindow : TacticalWindow {
    QCreateOTO dock;
    // Borrowed from the view, never deleted here. It stays null when the window has no user map,
    // and Choose dereferences it without a check.
    QCreateOTOTreel* builder = nullptr;
    // Counts rejected dialogs as well as accepted ones.
    int dialogRuns = 0;
    QString dialogStart;  // semString the last dialog opened with
    bool dialogNew = false;

    explicit BuilderWindow(bool withUserMap = true) : TacticalWindow(withUserMap) {
        if (withUserMap) {
            // gtest's fatal ASSERT macros cannot be used in a constructor, so a failure here does
            // not stop the case; a case that must not run on a null builder has to assert that
            // itself, as GeometryTable does.
            EXPECT_TRUE(view->InitOTOTreel(&dock));
            builder = dynamic_cast<QCreateOTOTreel*>(view->otoBuilder);
        }
        // The default reply accepts with an empty text, so a case that does not care about
        // characteristics still gets its object.
        Answer(true, "");
    }
    // The runner holds a pointer to this window. Left in place, the next dialog would write
    // through it into a destroyed struct.
    ~BuilderWindow() { QQorHarObj::SetRunner({}); }

    // The reply is captured by value and stays in force for later dialogs until Answer is called
    // again. The text goes into the dialog even when the reply is a rejection, which lets cases
    // check what the builder does with a rejected text.
    void Answer(bool accept, QString result) {
        QQorHarObj::SetRunner([this, accept, result](QQorHarObj& d) {
            ++dialogRuns;
            // Must be read before semString is overwritten below, or the opening text would be
            // lost.
            dialogStart = d.semString;
            dialogNew = d.findChild<QRadioButton*>("radioButPoss")->isChecked();
            d.semString = result;
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Writes objInfo straight into the builder rather than through GetObjInfo, so choosing a type
    // here emits no GoPointMap and the signal counts hold only what CreateObject does. The whole
    // record is replaced: fields a case set by hand, such as scalable or text, must be set again
    // after each Choose.
    void Choose(int oper, int typesh, int local, int num = 3) {
        TObjInfo info;
        info.oper = uint8_t(oper);
        info.typesh = int16_t(typesh);
        info.local = uint8_t(local);
        info.num = int16_t(num);
        info.scalable = 0;
        info.code = "10110000";
        info.name = Cp1251("Пост");
        info.semRequired = "9:";
        info.semPossible = "9,98";
        builder->objInfo = info;
    }
    int Objects() const { return Layer()->Size(); }
    // Needs at least one object in the layer, since an empty one would ask for index -1. The
    // result is null if the last object is not a TOtoObj.
    TOtoObj* Last() const { return dynamic_cast<TOtoObj*>(Layer()->At(Layer()->Size() - 1)); }
    static QVector<QPointF> Points(TOtoObj* obj) {
        // MetricLength is in bytes and a point is two doubles, 16 bytes. Five points give 80 / 8 =
        // 10 doubles, and the buffer gets 2 spare ones, 12 in all.
        std::vector<double> xy(size_t(obj->MetricLength / 8) + 2);
        const int n = obj->GetPoints(xy.data());
        QVector<QPointF> out;
        for (int i = 0; i < n; ++i) out.append(QPointF(xy[2 * i], xy[2 * i + 1]));
        return out;
    }
    std::string Sem(TOtoObj* obj) {
        std::string s;
        obj->ReadSem(s);
        // Drops whatever follows the last slash. With no slash at all find_last_of gives npos,
        // npos + 1 wraps to 0 and the result is empty, which is why cases can compare with "".
        return s.substr(0, s.find_last_of('/') + 1);
    }
};

// A builder whose store write fails.
class FailingBuilder : public QCreateOTOTreel {
public:
    using QCreateOTOTreel::QCreateOTOTreel;

protected:
    // The override touches neither the object nor the layer, so a layer that keeps its size after
    // this failure shows CreateObject's own handling.
    int WriteObject(TOtoObj*, const double*, int, const std::string&) override { return -1; }
};

using Pts = QVector<QPointF>;

}  // namespace

// Each row draws the points of "in" with one type and drawing method and checks what reaches the
// layer. The square shows the conversion best: corners (0, 0) and (10, 20) become five points, the
// outline closed on its start, while the rectangle keeps its four points unclosed.
TEST(QCreateOTOTreel, GeometryTable) {
    struct Case {
        const char* name;
        int oper, typesh, local;
        Pts in;
        Pts stored;  // empty: checked by count only
        int count;
        // The rows with local 2 all expect 'U'. An area needs four points to become '3': with
        // three it falls back to '2' and form 1.
        char kind;
        int form;
    } cases[] = {
        {"two-point sign keeps two points", 3, 1, 2, {{0, 0}, {10, 0}, {20, 5}}, {{0, 0}, {10, 0}}, 2, 'U', 2},
        {"two-point sign by keyboard", 9, 12, 2, {{0, 0}, {10, 0}, {20, 5}}, {{0, 0}, {10, 0}}, 2, 'U', 2},
        {"square", 7, 4, 4, {{0, 0}, {10, 20}}, {{0, 0}, {0, 20}, {10, 20}, {10, 0}, {0, 0}}, 5, '3', 7},
        {"rectangle unchanged", 11, 4, 4, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, 4,
         '3', 11},
        {"circle", 6, 4, 4, {{0, 0}, {10, 10}}, {}, 61, '2', 6},
        {"area with four points", 3, 4, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, 4, '3', 4},
        {"area with three points stays a line", 3, 4, 4, {{0, 0}, {10, 0}, {10, 10}}, {}, 3, '2', 1},
        {"polyline", 3, 3, 3, {{0, 0}, {10, 0}, {10, 10}}, {}, 3, '2', 3},
        {"conditional line", 3, 3, 2, {{0, 0}, {10, 0}, {10, 10}}, {}, 3, 'U', 2},
        {"special line by spline", 8, 6, 3, {{0, 0}, {10, 0}, {10, 10}}, {}, 3, '2', 3},
        {"special three-point sign", 3, 8, 3, {{0, 0}, {10, 0}, {10, 10}}, {}, 3, '2', 3},
    };
    for (const Case& c : cases) {
        // A fresh window for each row keeps one row's objects and builder state out of the next.
        BuilderWindow w;
        ASSERT_NE(w.builder, nullptr);
        w.Choose(c.oper, c.typesh, c.local);
        const int before = w.Objects();
        w.builder->CreateObject(c.in);
        // Fatal because Last is dereferenced below; without a new object it would read an older
        // one or index an empty layer.
        ASSERT_EQ(w.Objects(), before + 1) << c.name;
        TOtoObj* obj = w.Last();
        const Pts got = BuilderWindow::Points(obj);
        EXPECT_EQ(got.size(), c.count) << c.name;
        if (!c.stored.isEmpty()) EXPECT_EQ(got, c.stored) << c.name;
        EXPECT_EQ(obj->Kind, c.kind) << c.name;
        EXPECT_EQ(obj->Form, c.form) << c.name;
        EXPECT_EQ(obj->Code.str(), "10110000") << c.name;
        // Code2 carries the code of the layer that took the object, here the window's active
        // layer; NoActiveLayerTakesTheFirstOfCodeOne checks the same with other layers.
        EXPECT_EQ(obj->Code2.str(), "T0000000") << c.name;
        EXPECT_EQ(obj->Style.AuxCode, c.typesh) << c.name;
        EXPECT_EQ(obj->MetricLength, uint32_t(16 * c.count)) << c.name;
    }

    // The circle: 61 points on radius 5 around (5, 5), the last equal to the first.
    BuilderWindow w;
    w.Choose(6, 4, 4);
    // The two points are opposite corners of a square of side 10, so the radius is half the side,
    // 5, and not half the diagonal, about 7.07.
    w.builder->CreateObject({{0, 0}, {10, 10}});
    const Pts ring = BuilderWindow::Points(w.Last());
    ASSERT_EQ(ring.size(), 61);
    // QPointF compares with a small tolerance, so the closing point may differ from the first by
    // rounding.
    EXPECT_EQ(ring.first(), ring.last());
    for (const QPointF& p : ring) EXPECT_NEAR(std::hypot(p.x() - 5, p.y() - 5), 5.0, 1e-9);
}

TEST(QCreateOTOTreel, ScalableSignNeedsAnExtent) {
    BuilderWindow w;
    w.Choose(3, 1, 2);
    w.builder->objInfo.scalable = 1;
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    const int before = w.Objects();
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.Objects(), before) << "a frame of no width";
    EXPECT_EQ(rearm.count(), 0);
    // Setting frame[2] alone gives the frame a width, and the same two points that were refused
    // above now store a sign and arm input once.
    w.builder->objInfo.frame[2] = 12;
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.Objects(), before + 1);
    EXPECT_EQ(rearm.count(), 1);
}

TEST(QCreateOTOTreel, CaptionAndLabel) {
    BuilderWindow w;
    // A caption: its text is item 9 of the characteristics.
    w.Choose(3, 5, 3, 1);
    w.builder->objInfo.color = 9;
    w.Answer(true, "9:ABC/");
    w.builder->CreateObject({{100, 100}, {300, 180}});
    TOtoObj* caption = w.Last();
    EXPECT_EQ(caption->Kind, '4');
    EXPECT_EQ(caption->Form, 5);
    EXPECT_EQ(caption->Style.FontCode, 1);
    EXPECT_EQ(caption->Style.StyleFlags, 12);
    const Pts box = BuilderWindow::Points(caption);
    ASSERT_EQ(box.size(), 4);
    EXPECT_EQ(box[0], QPointF(100, 100));
    EXPECT_NEAR(box[1].y(), 100, 0.5 + 1e-9) << "runs horizontally";
    EXPECT_GT(box[1].x(), 100);
    EXPECT_GT(box[2].y(), box[1].y());
    // Item 214 is derived from the stored width, so the width is read back rather than fixed. A
    // width of 160 would give 40 + 1 - 10 = 31; int() cuts the fraction towards zero.
    const int s = caption->Style.PenWidth;
    EXPECT_EQ(w.Sem(caption),
              "9:ABC/214:" + std::to_string(int(s * 0.25 + 1.0 - 10.0)) + "/9119:1/94:311/");
    EXPECT_EQ(w.builder->semantics, "9:ABC/") << "the added items are not kept";

    // Without item 9 no caption is made and input is not armed again.
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    const int before = w.Objects();
    // The dialog is accepted, but its text holds only item 98, so the caption has nothing to show.
    w.Answer(true, "98:2/");
    w.builder->CreateObject({{100, 100}, {300, 180}});
    EXPECT_EQ(w.Objects(), before);
    EXPECT_EQ(rearm.count(), 0);

    // A label alone: no characteristics dialog.
    w.dialogRuns = 0;
    w.Choose(1, 5, 5, 0);
    w.builder->objInfo.text = "ABC";
    w.builder->objInfo.family = "Arial";
    w.builder->objInfo.textHeight = 36;
    w.builder->objInfo.textColor = 12;
    w.builder->objInfo.box = 1;
    w.builder->CreateObject({{100, 100}, {200, 150}});
    EXPECT_EQ(w.dialogRuns, 0);
    TOtoObj* label = w.Last();
    EXPECT_EQ(label->Code.str(), "91000000");
    EXPECT_EQ(label->Kind, '4');
    EXPECT_EQ(label->Form, 2);
    EXPECT_EQ(label->Style.PenWidth, 400);
    EXPECT_EQ(label->Style.LibraryKind, 14);
    EXPECT_EQ(label->Style.FontCode, 7);
    EXPECT_EQ(label->Style.CaptionBox, 1);
    // A label takes its colour from textColor and its box from the box field of objInfo, not from
    // characteristics.
    EXPECT_EQ(label->Style.ColourIndex, 12);
    // The caption's formula holds here too: 400 * 0.25 + 1 - 10 = 91. Item 214 stands both before
    // and after the text, and the comparison depends on that order.
    EXPECT_EQ(w.Sem(label), "214:91/9119:7/94:701/9:ABC/214:91/");
    EXPECT_EQ(BuilderWindow::Points(label).size(), 4);
}

TEST(QCreateOTOTreel, NothingToMake) {
    BuilderWindow w;
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    w.Choose(3, 3, 3);
    const int before = w.Objects();
    // An empty point list ends the call before the dialog is opened, so the user is not asked
    // about an object that cannot be made.
    w.builder->CreateObject({});
    EXPECT_EQ(w.Objects(), before);
    EXPECT_EQ(rearm.count(), 0);
    EXPECT_EQ(w.dialogRuns, 0);

    // A chosen type with a negative sign number is ignored.
    TObjInfo info;
    info.num = -1;
    info.oper = 3;
    w.builder->GetObjInfo(&info);
    EXPECT_EQ(rearm.count(), 0);
    info.num = 4;
    w.builder->GetObjInfo(&info);
    // The same record with number 4 arms input, and the signal's first argument is the drawing
    // method, oper.
    ASSERT_EQ(rearm.count(), 1);
    EXPECT_EQ(rearm[0][0].toInt(), 3);
}

// Without an active layer the user is told "Не указан активный слой!", the map's first
// layer whose code begins with "1" takes the sign and stays active, the window says so
// (the layers dock marks it) and input is armed again; a map without such a layer takes
// nothing and input is not armed again.
TEST(QCreateOTOTreel, NoActiveLayerTakesTheFirstOfCodeOne) {
    // The first row holds two layers of code 1 and expects the earlier, so a single match does not
    // hide the order. "T1000000" contains a 1 but does not begin with it and is passed over.
    const struct {
        const char* name;
        std::vector<const char*> codes;  // the layers added after "Системный" and "Обстановка"
        int taking;                      // index among them of the layer that takes the sign, -1 none
    } cases[] = {
        {"the first of code 1", {"20000000", "10100000", "10200000"}, 1},
        {"only layer of code 1", {"10000000"}, 0},
        {"no layer of code 1", {"20000000", "T1000000"}, -1},
        {"no layer added", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderWindow w;
        w.Choose(3, 3, 3);
        // The window starts with this layer active. It stays in the map and must remain empty and
        // inactive throughout.
        w.Layer()->SetActive(false);
        std::vector<TPlane*> added;
        for (const char* code : c.codes) {
            auto* plane = new TPlane;
            plane->SetCode(code);
            w.user->Insert(plane, -1);
            // Kept in the order of codes, so index i means the same layer in both lists.
            added.push_back(plane);
        }
        QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
        QSignalSpy marked(w.view.get(), &MapChild::ActiveLayerSet);
        // Taken after the layers are inserted, so the difference below counts only what
        // CreateObject announces.
        const int announced = int(w.network.inserted.size());
        w.builder->CreateObject({{0, 0}, {10, 0}});
        EXPECT_EQ(w.prompter.Texts(TUserPrompter::Icon::Critical), QStringList({"Не указан активный слой!"}));
        EXPECT_EQ(w.Layer()->Size(), 0);
        EXPECT_FALSE(w.Layer()->IsActive());
        for (size_t i = 0; i < added.size(); ++i) {
            const bool takes = int(i) == c.taking;
            EXPECT_EQ(added[i]->IsActive(), takes) << i;
            EXPECT_EQ(added[i]->Size(), takes ? 1 : 0) << i;
        }
        const bool made = c.taking >= 0;
        // With no layer to take the sign the dialog is not opened either.
        EXPECT_EQ(w.dialogRuns, made ? 1 : 0);
        EXPECT_EQ(rearm.count(), made ? 1 : 0);
        EXPECT_EQ(marked.count(), made ? 1 : 0);
        EXPECT_EQ(int(w.network.inserted.size()), announced + (made ? 1 : 0));
        // The checks below index marked[0] and added[taking]; with taking at -1 the cast to size_t
        // would give a huge index.
        if (!made) continue;
        EXPECT_EQ(marked[0][0].value<TObj*>(), static_cast<TObj*>(w.user));
        EXPECT_TRUE(dynamic_cast<TOtoObj*>(added[size_t(c.taking)]->At(0))->Code2 == c.codes[size_t(c.taking)]);

        // The layer made active takes the next sign without a word.
        w.builder->CreateObject({{0, 0}, {10, 0}});
        // The counts are totals over both calls: two objects, but still one message and one
        // marking.
        EXPECT_EQ(added[size_t(c.taking)]->Size(), 2);
        EXPECT_EQ(w.prompter.Texts(TUserPrompter::Icon::Critical).size(), 1);
        EXPECT_EQ(marked.count(), 1);
    }
}

// A rejected dialog leads to a second question. "Yes" drops the object but arms input again,
// unlike a caption without text; "No" makes the object without the text typed in the dialog.
TEST(QCreateOTOTreel, CancelledCharacteristics) {
    BuilderWindow w;
    w.Choose(3, 3, 3);
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    const int before = w.Objects();

    w.Answer(false, "9:typed/");
    w.prompter.answers = {true};  // "Да": no object
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.Objects(), before);
    ASSERT_FALSE(w.prompter.shown.empty());
    EXPECT_EQ(w.prompter.shown.back().title, "Создание объекта ОТО");
    EXPECT_EQ(w.prompter.shown.back().text, "Отменить создание объекта?");
    EXPECT_EQ(rearm.count(), 1) << "armed again";

    w.prompter.answers = {false};  // "Нет": made with the characteristics held before
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.Objects(), before + 1);
    // The builder held nothing before, so the object has no characteristics; the rejected
    // "9:typed/" must not reach it.
    EXPECT_EQ(w.Sem(w.Last()), "");
    EXPECT_EQ(rearm.count(), 2);
}

TEST(QCreateOTOTreel, StoredAnnouncedAndRearmed) {
    BuilderWindow w;
    w.Choose(3, 3, 3);
    w.Answer(true, "9:Bridge/");
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    QSignalSpy refresh(w.builder, &QCreateOTOTreel::GoMapOTORefresh);
    w.builder->CreateObject({{0, 0}, {10, 0}, {10, 10}});
    TOtoObj* obj = w.Last();
    EXPECT_EQ(w.Sem(obj), "9:Bridge/");
    EXPECT_TRUE(w.dialogNew);
    ASSERT_EQ(w.network.inserted.size(), 1u);
    // The announced pointer is the very object stored in the layer, not a copy.
    EXPECT_EQ(w.network.inserted[0], obj);
    EXPECT_EQ(refresh.count(), 1);
    ASSERT_EQ(rearm.count(), 1);
    EXPECT_EQ(rearm[0][0].toInt(), 3);
    EXPECT_EQ(rearm[0][1].toInt(), 3);
    EXPECT_EQ(w.view->specInputKind, ModeSpecInput::LinePoints) << "the window re-entered line input";
    // Three points take 3 * 16 = 48 bytes; the layer's largest metric must cover the new object.
    EXPECT_GE(w.Layer()->MaxMetric, 48);
    EXPECT_TRUE(w.Layer()->Bounds.x2 >= 10.0);

    // Points from a file: input is not armed again.
    w.Choose(10, 3, 3);
    w.builder->CreateObject({{0, 0}, {10, 0}});
    // Both counts run on from the first object: the second is announced like the first, but adds
    // no arming.
    EXPECT_EQ(rearm.count(), 1);
    EXPECT_EQ(w.network.inserted.size(), 2u);
}

// While checkBox_Sem is checked, one object's characteristics become the starting text of the next
// dialog.
TEST(QCreateOTOTreel, RepeatedCharacteristics) {
    BuilderWindow w;
    w.dock.findChild<QCheckBox*>("checkBox_Sem")->setChecked(true);
    w.Choose(3, 3, 3);
    w.Answer(true, "9:First/");
    w.builder->CreateObject({{0, 0}, {10, 0}});
    w.Answer(true, "");  // accepted without a change
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.dialogStart, "9:First/") << "opened on the first object's characteristics";
    EXPECT_FALSE(w.dialogNew) << "in existing-object mode";
    // The runner handed back an empty text, yet the object has the earlier one: in this mode an
    // accepted empty text keeps what is held.
    EXPECT_EQ(w.Sem(w.Last()), "9:First/");

    w.dock.findChild<QCheckBox*>("checkBox_Sem")->setChecked(false);
    // The reply is the same empty text as before, so only the cleared check box makes the
    // difference.
    w.builder->CreateObject({{0, 0}, {10, 0}});
    EXPECT_EQ(w.dialogStart, "");
    EXPECT_EQ(w.Sem(w.Last()), "");
}

TEST(QCreateOTOTreel, UnwrittenObjectIsDropped) {
    TacticalWindow w;
    // Built directly because the view makes its own builder type. Declared after the window, it is
    // destroyed first, while the map and view it was given still exist.
    FailingBuilder b(w.user, nullptr, w.view.get());
    QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    b.objInfo.oper = 3;
    b.objInfo.typesh = 3;
    b.objInfo.local = 3;
    QSignalSpy sent(&b, &QCreateOTOTreel::CreateObjectNetwork);
    QSignalSpy rearm(&b, &QCreateOTOTreel::GoPointMap);
    const int before = w.Layer()->Size();
    b.CreateObject({{0, 0}, {10, 0}});
    // There is no BuilderWindow here to clear the runner on exit, so it is done by hand; an early
    // return above this line would leave it set for later tests.
    QQorHarObj::SetRunner({});
    EXPECT_EQ(w.prompter.Texts(TUserPrompter::Icon::Critical), QStringList({"Не записан объект!"}));
    EXPECT_EQ(w.Layer()->Size(), before);
    EXPECT_EQ(sent.count(), 0);
    // A failed write still arms input, so the user can draw again.
    EXPECT_EQ(rearm.count(), 1);
}

// In replace mode GetObjInfo opens the dialog and emits ObjOTOReplace with a template object, the
// text and the accept flag, instead of arming point input. The mode serves one choice and then
// falls back to 0.
TEST(QCreateOTOTreel, ReplaceMode) {
    BuilderWindow w;
    QSignalSpy replaced(w.builder, &QCreateOTOTreel::ObjOTOReplace);
    QSignalSpy rearm(w.builder, &QCreateOTOTreel::GoPointMap);
    emit w.view->sigObjOTOReplace(1);
    EXPECT_EQ(w.builder->replaceMode, 1);
    TObjInfo info;
    info.num = 15;
    info.local = 2;
    info.typesh = 6;
    info.lib = 12;
    info.code = "10120000";
    w.Answer(true, "9:Line/19:4/");
    w.builder->GetObjInfo(&info);
    EXPECT_EQ(rearm.count(), 0);
    ASSERT_EQ(replaced.count(), 1);
    TOtoObj* pattern = w.builder->replaceTemplate.get();  // the object the signal carried
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->Kind, 'U');
    EXPECT_EQ(pattern->Code.str(), "10120000");
    EXPECT_EQ(pattern->Style.SignNumber, 15);
    EXPECT_EQ(pattern->Style.ShadeIndex, 5) << "width byte from item 19";
    EXPECT_EQ(replaced[0][1].toString(), "9:Line/19:4/");
    EXPECT_TRUE(replaced[0][2].toBool());
    EXPECT_EQ(w.builder->replaceMode, 0);
    EXPECT_EQ(w.builder->semantics, "") << "the member is not changed";

    // Rejected: the table as it was, not kept.
    emit w.view->sigObjOTOReplace(1);
    w.Answer(false, "9:x/");
    w.builder->GetObjInfo(&info);
    ASSERT_EQ(replaced.count(), 2);
    // The signal is sent on rejection too and carries the dialog's text, so a receiver has to look
    // at the flag before using it.
    EXPECT_EQ(replaced[1][1].toString(), "9:x/");
    EXPECT_FALSE(replaced[1][2].toBool());
}

}  // namespace test_qcreateototreel_cases
