// A situation kept in a file and brought back, as a user does it: signs placed in the user
// map, the layer saved with the layers dock's "Сохранить в файл " (a right click on the
// layer, the file dialog answered), the program started again and the saved set opened:
// every sign comes back with its points and is drawn where it was drawn. The saved name
// takes the chosen filter's extension. "Читать из файла " from a damaged set adds nothing
// to the map's files and says why.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>

#include "desk.h"
#include "editing/qqorharobj.h"
#include "filedialoganswers.h"
#include "support/typedfilenames.h"
#include "menuclicks.h"
#include "inspect/dialoglayer.h"
#include "mapwindow/qadminmaps.h"
#include "mapwindow/tacticalbuilder.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "tactical/ui/qcreateoto.h"

namespace test_layerfile_cases {

namespace {

using apptest::FileDialogAnswers;
using apptest::SpinUntil;

// Accepts the characteristics dialog while it lives, as "Сохранить" does.
struct AcceptCharacteristics {
    AcceptCharacteristics() {
        QQorHarObj::SetRunner([](QQorHarObj&) { return int(QDialog::Accepted); });
    }
    ~AcceptCharacteristics() { QQorHarObj::SetRunner({}); }
};

// Presses the first button of every message box while it lives and keeps the texts.
struct BoxAnswers {
    QStringList texts;
    QTimer timer;
    BoxAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            else
                box->accept();
        });
        timer.start(5);
    }
};

// A left click on a layer's item in the layers dock, then a right click on it and the
// entry of its context menu.
void LayerCommand(Brevane& w, QTreeWidgetItem* item, const QString& entry) {
    QTreeWidget* tree = w.layerDialog->Tree();
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    apptest::ContextCommand(tree->viewport(), at, entry);
}

// The bytes of the files of a set, by the letter of their extension.
std::map<char, QByteArray> SetBytes(const QString& passport) {
    std::map<char, QByteArray> out;
    const QString stem = passport.left(passport.size() - 3);
    const QString suffix = passport.right(2);
    for (char letter : {'p', 's', 'm', 'h'}) {
        QFile f(stem + QLatin1Char(letter) + suffix);
        if (f.open(QIODevice::ReadOnly)) out[letter] = f.readAll();
    }
    return out;
}

// The objects of a saved set by classifier code: their points and their characteristics
// without the blanks that pad them.
std::map<std::string, std::pair<std::vector<double>, QByteArray>> SignsOfSet(const std::map<char, QByteArray>& set) {
    std::map<std::string, std::pair<std::vector<double>, QByteArray>> out;
    if (!set.count('s') || !set.count('m') || !set.count('h')) return out;
    const auto* records = reinterpret_cast<const unsigned char*>(set.at('s').constData());
    const QByteArray& metric = set.at('m');
    const QByteArray& sem = set.at('h');
    for (qsizetype at = 120; at + 120 <= set.at('s').size(); at += 120) {
        const unsigned char* r = records + at;
        const uint32_t mo = bytecodec::GetU32(r + 64), ml = bytecodec::GetU32(r + 68);
        const uint32_t so = bytecodec::GetU32(r + 72), sl = bytecodec::GetU32(r + 76);
        std::vector<double> points;
        for (uint32_t k = 0; k + 8 <= ml && qsizetype(mo + k + 8) <= metric.size(); k += 8)
            points.push_back(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(metric.constData()) + mo + k));
        QByteArray text = qsizetype(so + sl) <= sem.size() ? sem.mid(so, sl) : QByteArray();
        out[std::to_string(bytecodec::GetU32(r + 4))] = {points, text.trimmed()};
    }
    return out;
}

// The signs placed: a point, a line and an area of the tactical classifier, by the row
// of the dock's first layer, their points in the sheet's metres, a place where each is
// drawn and whether the window draws it as placed. The point is not: the tactical builder
// gives every sign the line kind, and a sign of the point library is drawn only for a
// point (left to the tactical input).
struct Sign {
    const char* name;
    int row;
    const char* code;
    QVector<QPointF> points;
    QPointF drawnAt;
    bool drawn;
};

const std::vector<Sign>& Signs() {
    static const std::vector<Sign> signs = {
        {"point", 0, "10110000", {QPointF(1500, 9000)}, QPointF(1500, 9000), false},
        {"line", 1, "10120000", {QPointF(2500, 6500), QPointF(4500, 6500)}, QPointF(3500, 6500), true},
        {"area", 2, "10130000",
         {QPointF(3500, 7500), QPointF(4800, 7500), QPointF(4800, 9000), QPointF(3500, 9000), QPointF(3500, 7500)},
         QPointF(4150, 8250), true},
    };
    return signs;
}

// The points of the live object of a map with the classifier code, empty without one.
std::vector<double> PointsOf(TObj* map, const std::string& code) {
    auto* m = dynamic_cast<TMap*>(map);
    for (int i = 0; m && i < m->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(m->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Code == code) {
                    std::vector<unsigned char> raw(std::max<size_t>(o->MetricLength, size_t(o->Size()) * 16));
                    const int got = o->ReadMetric(raw.data(), -1);
                    std::vector<double> xy(size_t(std::max(got, 0)) / 8);
                    for (size_t n = 0; n < xy.size(); ++n) xy[n] = bytecodec::GetF64(raw.data() + n * 8);
                    return xy;
                }
    return {};
}

// The region open and a user map made over it with "Создать пользовательскую карту...".
struct SituationDesk : desk::Desk {
    MapChild* child = nullptr;
    TObj* user = nullptr;
    QString folder;

    SituationDesk() {
        folder = QFileInfo(rag).path();
        child = Open(rag);
        if (!child) return;
        said->names.push_back(folder + QStringLiteral("/situation.ppc"));
        Act("CreateUserMapAct")->trigger();
        user = child->adminMaps->GetUserMap();
    }

    // A sign of the dock's first layer at `row` from the given points, as the tactical
    // input hands them over.
    void Place(const Sign& s) {
        AcceptCharacteristics accept;
        QCreateOTO* dock = w->createOTO;
        dock->on_listView_Obj_clicked(dock->ShownModel()->index(s.row, 0));
        dock->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
        ASSERT_NE(child->otoBuilder, nullptr);
        // The points as the mouse input hands them over: from the scene into the map.
        QVector<QPointF> points;
        for (const QPointF& p : s.points) {
            const QPointF scene = At(p.x(), p.y());
            double x = 0, y = 0;
            child->SceneToMap(scene.x(), scene.y(), &x, &y);
            points.append(QPointF(x, y));
        }
        child->otoBuilder->CreateObject(points);
    }

    // The layers dock shown, the item of the user map's layer holding the signs (the
    // line's layer).
    QTreeWidgetItem* LayerItem() {
        w->layers(true);
        auto* map = dynamic_cast<TMap*>(user);
        TPlane* plane = nullptr;
        for (int i = 0; map && i < map->Size() && !plane; ++i)
            if (auto* p = dynamic_cast<TPlane*>(map->At(i)))
                for (int k = 0; k < p->Size() && !plane; ++k)
                    if (auto* o = dynamic_cast<TVObj*>(p->At(k)); o && o->Code == Signs()[1].code) plane = p;
        if (!plane) return nullptr;
        const QList<QTreeWidgetItem*> items =
            w->layerDialog->Tree()->findItems(FromCp1251(plane->GetName()), Qt::MatchExactly);
        return items.isEmpty() ? nullptr : items.first();
    }

    // The program started again: the window's maps are gone with it.
    void Restart() {
        desk::Desk::Restart();
        child = nullptr;
        user = nullptr;
    }
};

}  // namespace

TEST(LayerFile, SavedSituationDrawsAfterRestart) {
    SituationDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    const QImage empty = d.Shot();
    std::map<std::string, std::vector<double>> placed;
    for (const Sign& s : Signs()) {
        SCOPED_TRACE(s.name);
        d.Place(s);
        placed[s.code] = PointsOf(d.user, s.code);
        ASSERT_EQ(placed[s.code].size(), size_t(s.points.size()) * 2);
    }
    for (const Sign& s : Signs()) {
        if (!s.drawn) continue;
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(SpinUntil([&] { return d.DiffersAt(empty, d.Shot(), s.drawnAt); }, 10000)) << "drawn as placed";
    }

    // "Сохранить в файл " on the layer holding the signs, the name typed in the dialog.
    QTreeWidgetItem* item = d.LayerItem();
    ASSERT_NE(item, nullptr);
    const QString saved = d.folder + QStringLiteral("/kept.ppc");
    {
        FileDialogAnswers answers({saved});
        BoxAnswers boxes;
        LayerCommand(*d.w, item, QStringLiteral("Сохранить в файл "));
        // What was written and where is said.
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("Слой «%1» сохранен в файл\n %2\nЗаписано объектов: 3")
                                               .arg(item->text(0), saved)});
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Сохранить файл")});
    }
    ASSERT_TRUE(QFileInfo::exists(saved));

    // The program started again, the region opened, then the saved set.
    d.Restart();
    ASSERT_NE(d.w, nullptr);
    d.child = d.Open(d.rag);
    ASSERT_NE(d.child, nullptr);
    const QImage without = d.Shot();
    {
        FileDialogAnswers answers({saved});
        d.Act("openUserMapAct")->trigger();
    }
    TObj* reopened = d.child->adminMaps->GetUserMap();
    ASSERT_NE(reopened, nullptr) << d.Boxes().join('|').toStdString();
    for (const Sign& s : Signs()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(PointsOf(reopened, s.code), placed[s.code]) << "the sign comes back with its points";
        if (s.drawn)
            EXPECT_TRUE(SpinUntil([&] { return d.DiffersAt(without, d.Shot(), s.drawnAt); }, 10000))
                << "drawn at its place";
    }

    // The reopened layer saved again keeps the same points and characteristics: the
    // objects hold them, not only their files.
    d.user = reopened;
    QTreeWidgetItem* again = d.LayerItem();
    ASSERT_NE(again, nullptr);
    const QString resaved = d.folder + QStringLiteral("/again.ppc");
    {
        FileDialogAnswers answers({resaved});
        BoxAnswers boxes;
        LayerCommand(*d.w, again, QStringLiteral("Сохранить в файл "));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(resaved)) << boxes.texts[0].toStdString();
    }
    const auto first = SignsOfSet(SetBytes(saved)), second = SignsOfSet(SetBytes(resaved));
    for (const Sign& s : Signs()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(first.count(s.code));
        ASSERT_TRUE(second.count(s.code));
        EXPECT_EQ(second.at(s.code).first, first.at(s.code).first) << "points";
        EXPECT_EQ(second.at(s.code).second, first.at(s.code).second) << "characteristics";
    }
}

// "Сохранить в файл " with a name typed without extension: the chosen filter's extension
// is appended, and the user is told what was written where. Only tactical user maps are
// written: a name of the second filter's kind ends the command without writing, and the
// user is told so.
TEST(LayerFile, SaveTakesTheChosenFiltersExtension) {
    struct Case {
        const char* name;
        const char* filter;
        QStringList written, notWritten;
        const char* told;  // what the user is told, with the name written or refused
        const char* file;
    };
    SituationDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    d.Place(Signs()[1]);
    const QString stem = d.folder + QStringLiteral("/chosen");
    const Case cases[] = {
        {"tactical user map", "Пользовательские карты ОТО(*.ppc)",
         {"chosen.ppc", "chosen.spc", "chosen.mpc", "chosen.hpc"}, {"chosen.pvc"}, "сохранен в файл", "chosen.ppc"},
        {"user data map", "Карты пользовательских данных (*.pvc)", {}, {"chosen.pvc", "chosen.ppc", "chosen.spc"},
         "не записан", "chosen.pvc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(d.folder).entryList({QStringLiteral("chosen.*")})) QFile::remove(d.folder + "/" + f);
        QTreeWidgetItem* item = d.LayerItem();
        ASSERT_NE(item, nullptr);
        FileDialogAnswers answers({stem});
        answers.chosenFilters = QStringList{QString::fromUtf8(c.filter)};
        BoxAnswers boxes;
        LayerCommand(*d.w, item, QStringLiteral("Сохранить в файл "));
        EXPECT_EQ(answers.titles.size(), 1);
        // What was or was not written is said, with the name.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QString::fromUtf8(c.file)) &&
                    boxes.texts[0].contains(QString::fromUtf8(c.told)))
            << boxes.texts[0].toStdString();
        for (const QString& f : c.written) EXPECT_TRUE(QFileInfo::exists(d.folder + "/" + f)) << f.toStdString();
        for (const QString& f : c.notWritten) EXPECT_FALSE(QFileInfo::exists(d.folder + "/" + f)) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(stem)) << "no file without extension";
    }
}

// "Сохранить в файл " with the name of a set saved before typed without its extension in
// Qt's own dialog ("kept" beside kept.ppc): the dialog asks about the set's four files
// before anything is written, "Нет" keeps the set byte for byte with nothing told as
// saved, "Да" saves.
TEST(LayerFile, ANameTypedWithoutItsExtensionBesideASetIsAskedAbout) {
    using namespace typednames;
    SituationDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    d.Place(Signs()[1]);
    const QString kept = d.folder + QStringLiteral("/kept.ppc");
    {
        FileDialogAnswers answers({kept});
        BoxAnswers boxes;
        LayerCommand(*d.w, d.LayerItem(), QStringLiteral("Сохранить в файл "));
    }
    const auto before = SetBytes(kept);
    ASSERT_EQ(before.size(), 4u);
    d.Place(Signs()[2]);
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Да" : "Нет");
        QTreeWidgetItem* item = d.LayerItem();
        ASSERT_NE(item, nullptr);
        std::deque<Step> steps = {TypeName(d.folder + QStringLiteral("/kept"))};
        if (agree)
            steps.insert(steps.end(), {PressButton(QStringLiteral("Да")), PressButton(QStringLiteral("OK"))});
        else
            steps.insert(steps.end(), {PressButton(QStringLiteral("Нет")), CancelDialog()});
        TypedFileNames answers(steps);
        LayerCommand(*d.w, item, QStringLiteral("Сохранить в файл "));
        EXPECT_TRUE(SpinUntil([&] { return answers.Done(); }, 10000)) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(answers.unexpected, QStringList());
        ASSERT_FALSE(answers.boxes.isEmpty());
        // Every file of the set is named, as it lies on disk.
        QStringList set;
        for (const char* letter : {"p", "s", "m", "h"}) set << d.folder + QStringLiteral("/kept.") + letter + "pc";
        EXPECT_EQ(answers.boxes.front(),
                  QStringLiteral("Файлы уже существуют:\n") + set.join('\n') + QStringLiteral("\nЗаменить их?"))
            << answers.boxes.front().toStdString();
        if (!agree) {
            EXPECT_EQ(SetBytes(kept), before) << "the set byte for byte";
        } else {
            EXPECT_TRUE(answers.boxes.last().contains(QStringLiteral("Записано объектов: 2")))
                << answers.boxes.last().toStdString();
            EXPECT_NE(SetBytes(kept), before);
        }
    }
}

// The window's own user map saved into its own set with "Сохранить в файл ", then opened
// by a second window of the region as well: the first window's save into that set again
// is refused with the reason, and the set stays as it was; with the second window closed
// the save goes through.
TEST(LayerFile, SaveOverTheOwnSetAnotherWindowShowsIsRefused) {
    SituationDesk d;
    ASSERT_NE(d.user, nullptr) << d.Boxes().join('|').toStdString();
    d.Act("specSituationAct")->trigger();
    d.Place(Signs()[1]);
    const QString own = d.folder + QStringLiteral("/situation.ppc");
    auto save = [&] {
        QTreeWidgetItem* item = d.LayerItem();
        EXPECT_NE(item, nullptr);
        if (!item) return QStringList();
        FileDialogAnswers answers({own});
        BoxAnswers boxes;
        LayerCommand(*d.w, item, QStringLiteral("Сохранить в файл "));
        return boxes.texts;
    };
    QStringList told = save();
    ASSERT_FALSE(told.isEmpty());
    ASSERT_TRUE(told.last().contains(QStringLiteral("Записано объектов: 1"))) << told.join('|').toStdString();

    QMdiSubWindow* first = d.w->mdiArea->activeSubWindow();
    MapChild* second = d.Open(d.rag);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, d.child);
    {
        FileDialogAnswers answers({own});
        d.Act("openUserMapAct")->trigger();
    }
    ASSERT_NE(second->adminMaps->GetUserMap(), nullptr) << d.Boxes().join('|').toStdString();
    const auto before = SetBytes(own);

    d.w->mdiArea->setActiveSubWindow(first);
    QApplication::processEvents();
    ASSERT_EQ(d.w->activeMapChild(), d.child);
    told = save();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(GetErrorText(kErrMapHeldElsewhere))) << told.join('|').toStdString();
    EXPECT_EQ(SetBytes(own), before) << "written under the second window";

    for (QMdiSubWindow* sub : d.w->mdiArea->subWindowList())
        if (sub->widget() == second) {
            second->prompter = nullptr;
            sub->close();
        }
    QApplication::processEvents();
    d.w->mdiArea->setActiveSubWindow(first);
    QApplication::processEvents();
    told = save();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("Записано объектов: 1"))) << told.join('|').toStdString();
}

// "Сохранить в файл " on a layer of a user data map (.pvc): no name is asked, and the box
// says why nothing can be written, naming the layer and the map.
TEST(LayerFile, UserDataMapLayerIsRefusedWithTheReason) {
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.rag);
    ASSERT_NE(child, nullptr);
    const std::string folder = apptest::Std(QFileInfo(d.rag).path());
    fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, "own", 0, 0, 55.0, 37.0);
    spec.Suffix = "vc";
    const QString data = QString::fromStdString(fixtures::WriteF20SSheet(spec).Passport);
    {
        FileDialogAnswers answers({data});
        d.Act("openUserMapAct")->trigger();
    }
    // The user data map is the window's memory-only map, and the active one.
    TObj* user = child->adminMaps->GetVirtualMap();
    ASSERT_NE(user, nullptr) << d.Boxes().join('|').toStdString();
    d.w->layers(true);
    ASSERT_EQ(d.w->layerDialog->map, user) << "the layers dock lists the user data map";
    QTreeWidget* tree = d.w->layerDialog->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* item = tree->topLevelItem(0);
    const QStringList before = QDir(QString::fromStdString(folder)).entryList(QDir::Files);

    FileDialogAnswers answers({QString::fromStdString(folder) + QStringLiteral("/never.ppc")});
    BoxAnswers boxes;
    LayerCommand(*d.w, item, QStringLiteral("Сохранить в файл "));
    EXPECT_TRUE(answers.titles.isEmpty()) << "no name is asked";
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("Слой «%1» карты\n %2\nне сохранен: в файл сохраняются только слои "
                                                "пользовательских карт ОТО (*.ppc)")
                                  .arg(item->text(0), data));
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), before) << "nothing written";
}

// "Читать из файла " into a layer of the open sheet from a damaged set: the box says the
// read failed, and the sheet's files and the layer stay as they were.
TEST(LayerFile, DamagedSetAddsNothing) {
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    const Case cases[] = {
        {"header claims one record more",
         [](std::vector<unsigned char>& b) { bytecodec::PutI32(b.data() + 36, int32_t(b.size() / 120)); }},
        {"records file cut inside the last record", [](std::vector<unsigned char>& b) { b.resize(b.size() - 50); }},
        {"records file cut after a whole record", [](std::vector<unsigned char>& b) { b.resize(b.size() - 120); }},
    };
    desk::Desk d;
    ASSERT_NE(d.w, nullptr);
    MapChild* child = d.Open(d.sheet);
    ASSERT_NE(child, nullptr);
    d.w->layers(true);
    auto* sheet = dynamic_cast<TMap*>(d.w->layerDialog->map);
    ASSERT_NE(sheet, nullptr);
    QTreeWidget* tree = d.w->layerDialog->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* item = tree->topLevelItem(0);
    TPlane* layer = sheet->FindPlaneByName(ToCp1251(item->text(0)));
    ASSERT_NE(layer, nullptr);

    const std::string folder = apptest::Std(d.world.dir.filePath(QStringLiteral("sets")));
    QDir().mkpath(QString::fromStdString(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::F20SSheetSpec spec = fixtures::SampleSheet(folder, "damaged", 0, 0, 55.0, 37.0);
        spec.Suffix = "pc";
        const fixtures::F20SSheetFiles set = fixtures::WriteF20SSheet(spec);
        std::vector<unsigned char> records = fixtures::ReadAll(set.Records);
        c.damage(records);
        fixtures::WriteAll(set.Records, records);

        const std::map<char, QByteArray> before = SetBytes(d.sheet);
        const int objects = layer->Size();
        FileDialogAnswers answers({QString::fromStdString(set.Passport)});
        BoxAnswers boxes;
        LayerCommand(*d.w, item, QStringLiteral("Читать из файла "));
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Выбрать файлы")});
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Операция не выполнена Ошибка чтения ")});
        EXPECT_EQ(layer->Size(), objects);
        EXPECT_TRUE(SetBytes(d.sheet) == before) << "the sheet's files byte for byte";
    }
}

}  // namespace test_layerfile_cases
