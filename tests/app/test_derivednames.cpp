// Names typed into Qt's own save dialog for the commands that write a set of files named
// after the answer: "Создать пользовательскую карту..." in a window of the region and
// "Импорт из Shape...". The files written are the set the command makes of the name
// (a user map is "<name>.ppc" or "<name>.pvc" with its members, whatever suffix was
// typed; a converted set keeps a suffix not its own as part of its name), the question
// before a replacement names every file of that set that is there (and nothing else),
// a name with nothing before its extension is refused before anything is written, the
// new user map is shown (a map that would not open is refused first; one that does not
// open anyway is put back, its file and the reason told), and the import's end box names
// the files it wrote.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

#include "desk.h"
#include "import/shape/widgets/shp_input_data.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "menuclicks.h"
#include "model/tf20map.h"
#include "model/tplane.h"
#include "model/tvobj.h"
#include "model/ui/tdialogprompter.h"
#include "shapedemo.h"
#include "support/typedfilenames.h"

namespace test_derivednames_cases {

namespace {

// Lists compared as text, one item to a line between rules: what differs reads.
std::string Lines(const QStringList& list) {
    return ("--\n" + list.join(QStringLiteral("\n--\n")) + "\n--").toStdString();
}

using desk::Desk;
using desk::FolderBytes;
using namespace typednames;

const QString kQuestionHead = QStringLiteral("Файлы уже существуют:\n");
const QString kQuestionTail = QStringLiteral("\nЗаменить их?");

// The question put before the files are replaced, each named.
QString Question(const QStringList& files) {
    return kQuestionHead + files.join(QLatin1Char('\n')) + kQuestionTail;
}

// The files of the folder that are new or changed since `before`, by name.
QStringList Written(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after) {
    QStringList out;
    for (const auto& [name, bytes] : after) {
        // The load report a map shown appends to is no file of a set.
        if (name == QStringLiteral("report_load.txt")) continue;
        const auto it = before.find(name);
        if (it == before.end() || it->second != bytes) out << name;
    }
    out.sort();
    return out;
}

// The desk with the program's own prompter: Qt's file dialogs and boxes, as the user has
// them, the region open in a map window.
struct RegionDesk : Desk {
    MapChild* child = nullptr;
    QString folder;
    RegionDesk() {
        if (!w) return;
        w->SetPrompter(std::make_unique<TDialogPrompter>(w.get()));
        said = nullptr;
        folder = QFileInfo(rag).path();
        if (!apptest::LoadMap(*w, rag)) return;
        child = w->activeMapChild();
        if (child) child->prompter = nullptr;
        QApplication::processEvents();
    }
    // The window's user map of either kind (a tactical one, or a user data map, which
    // lives in memory), or null.
    TF20Map* UserMap() const {
        for (TObj* m : child->adminMaps->maps)
            if (auto* map = dynamic_cast<TF20Map*>(m); map && (map->Type == kObjUserMap || map->IsMemoryOnly()))
                return map;
        return nullptr;
    }
    // The file the window's user map was read from, empty without one.
    QString UserMapFile() const {
        TF20Map* map = UserMap();
        return map ? QFile::decodeName(QByteArray::fromStdString(map->GetFileName())) : QString();
    }
    // The live objects of the window's user map.
    int UserMapObjects() const {
        int n = 0;
        TF20Map* map = UserMap();
        for (int i = 0; map && i < map->Size(); ++i)
            if (auto* plane = dynamic_cast<TPlane*>(map->At(i)))
                for (int k = 0; k < plane->Size(); ++k)
                    if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) ++n;
        return n;
    }
};

}  // namespace

// "Создать пользовательскую карту..." from the menu, the name typed into Qt's save dialog
// and Return pressed. A user map u2 is there already.
TEST(DerivedNames, ANewUserMapIsTheSetOfItsOwnName) {
    struct Case {
        const char* name;
        const char* typed;
        int filterDowns;       // Down pressed in the type box: 1 is the user data maps' filter
        bool agree;            // the answer to the question, when one comes
        QStringList asked;     // the files the question names, none without a question
        QStringList written;   // the files new or changed afterwards
        const char* shown;     // the file the window's user map is read from; null: none
        const char* refusal;   // the warning, null without one
    };
    const QStringList u2 = {"u2.ppc", "u2.spc", "u2.mpc", "u2.hpc"};
    const Case cases[] = {
        {"a plain name", "u1", 0, true, {}, {"u1.hpc", "u1.mpc", "u1.ppc", "u1.spc"}, "u1.ppc", nullptr},
        {"another suffix", "u3.txt", 0, true, {}, {"u3.hpc", "u3.mpc", "u3.ppc", "u3.spc"}, "u3.ppc", nullptr},
        {"a topographic set's suffix", "u4.s06", 0, true, {}, {"u4.hpc", "u4.mpc", "u4.ppc", "u4.spc"}, "u4.ppc",
         nullptr},
        {"a member of a set there, replacing agreed", "u2.hpc", 0, true, u2, {"u2.hpc", "u2.mpc", "u2.ppc", "u2.spc"},
         "u2.ppc", nullptr},
        {"a member of a set there, replacing declined", "u2.hpc", 0, false, u2, {}, nullptr, nullptr},
        {"a member of a user data map", "d1.svc", 1, true, {}, {"d1.hvc", "d1.mvc", "d1.pvc", "d1.svc"}, "d1.pvc",
         nullptr},
        {"no name before the suffix", ".ppc", 0, true, {}, {}, nullptr, "Не выполнено\nНе задано имя файла: %1/.ppc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionDesk d;
        ASSERT_NE(d.child, nullptr);
        fixtures::F20SSheetSpec old = fixtures::SampleSheet(apptest::Std(d.folder), "u2", 0, 0, 55.0, 37.0);
        old.Suffix = "pc";
        fixtures::WriteF20SSheet(old);
        // Its passport unlike the one a new map copies from the region's sheet, so that a
        // replacement shows.
        desk::WriteBytes(d.folder + "/u2.ppc", desk::ReadBytes(d.folder + "/u2.ppc") + "old");
        const auto before = FolderBytes(d.folder);

        std::deque<Step> steps = {TypeName(d.folder + QLatin1Char('/') + QString::fromLatin1(c.typed), c.filterDowns)};
        QStringList boxes;
        if (!c.asked.isEmpty()) {
            QStringList files;
            for (const QString& f : c.asked) files << d.folder + QLatin1Char('/') + f;
            boxes << Question(files);
            steps.push_back(PressButton(c.agree ? QStringLiteral("Да") : QStringLiteral("Нет")));
            // Declined, the dialog stays for another name, and is cancelled.
            if (!c.agree) steps.push_back(CancelDialog());
        }
        if (c.refusal) {
            boxes << QString::fromUtf8(c.refusal).arg(d.folder);
            steps.push_back(PressButton(QStringLiteral("OK")));
        }
        TypedFileNames answers(steps);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
        EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(Lines(answers.unexpected), Lines({}));
        EXPECT_EQ(Lines(answers.boxes), Lines(boxes));
        EXPECT_EQ(Lines(Written(before, FolderBytes(d.folder))), Lines(c.written));
        if (c.shown) {
            EXPECT_EQ(d.UserMapFile().toStdString(), (d.folder + QLatin1Char('/') + QString::fromLatin1(c.shown)).toStdString());
            EXPECT_EQ(d.UserMapObjects(), 1) << "the new map's frame";
        } else {
            EXPECT_EQ(d.UserMapFile().toStdString(), "");
        }
    }
}

// "Создать пользовательскую карту..." where the map made would not open, told before
// anything is asked or written: the set named is one the window shows beside the map it
// replaces (a user data map added to it), or the classifier's tactical sign library is
// missing for a tactical map. The folder stays byte for byte, and the window keeps what
// it showed.
TEST(DerivedNames, ANewUserMapThatWouldNotOpenIsNotMade) {
    struct Case {
        const char* name;
        const char* typed;
        int filterDowns;
        bool withoutSigns;  // the tactical sign library gone
        const char* told;   // %1 the maps' folder
    };
    const Case cases[] = {
        {"a user data map the window shows", "d5", 1, false,
         "Не выполнено\nКарта показана в этом окне: ее файлы не заменяются\n%1/d5.pvc"},
        {"the tactical signs missing", "t6", 0, true, "Не  найдена библиотека знаков ОТО  SignQor LibFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionDesk d;
        ASSERT_NE(d.child, nullptr);
        fixtures::F20SSheetSpec data = fixtures::SampleSheet(apptest::Std(d.folder), "d5", 0, 0, 55.0, 37.0);
        data.Suffix = "vc";
        fixtures::WriteF20SSheet(data);
        if (!c.withoutSigns) {
            {
                TypedFileNames answers({TypeName(d.folder + QStringLiteral("/d5.pvc"), 1)});
                d.Act("addUserMapAct")->trigger();
                for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
                ASSERT_TRUE(answers.Done());
            }
            ASSERT_EQ(d.UserMapFile(), d.folder + QStringLiteral("/d5.pvc"));
        } else {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(d.world.classifier.files.at("LIBQOR/SignQor LibFile"))));
        }
        const QString shown = d.UserMapFile();
        const auto before = FolderBytes(d.folder);

        TypedFileNames answers({TypeName(d.folder + QLatin1Char('/') + QString::fromLatin1(c.typed), c.filterDowns),
                                PressButton(QStringLiteral("OK"))});
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
        EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(Lines(answers.unexpected), Lines({}));
        QString told = QString::fromUtf8(c.told);
        if (told.contains(QLatin1String("%1"))) told = told.arg(d.folder);
        EXPECT_EQ(Lines(answers.boxes), Lines({told}));
        EXPECT_EQ(Lines(Written(before, FolderBytes(d.folder))), Lines({}));
        EXPECT_EQ(d.UserMapFile().toStdString(), shown.toStdString());
    }
}

// "Создать пользовательскую карту..." in a window of a region whose passport gives no
// area (its four corners one point: a passport another program left so): the set made
// holds a frame of no extent, and the map does not open. The box names the file and the
// reason, and nothing is left behind: a new name's four files are gone, an old set the
// user agreed to replace is back byte for byte.
TEST(DerivedNames, ANewUserMapThatDoesNotOpenLeavesNothingBehind) {
    for (const bool oldSet : {false, true}) {
        SCOPED_TRACE(oldSet ? "over an old set" : "a new name");
        RegionDesk d;
        ASSERT_NE(d.child, nullptr);
        // The region record's corners 2 to 4 made corner 1 (radians at offset 112).
        QByteArray rag = desk::ReadBytes(d.rag);
        ASSERT_GE(rag.size(), 176);
        for (int corner = 1; corner < 4; ++corner) rag.replace(112 + 16 * corner, 16, rag.mid(112, 16));
        desk::WriteBytes(d.rag, rag);
        if (oldSet) {
            fixtures::F20SSheetSpec old = fixtures::SampleSheet(apptest::Std(d.folder), "u7", 0, 0, 55.0, 37.0);
            old.Suffix = "pc";
            fixtures::WriteF20SSheet(old);
        }
        const auto before = FolderBytes(d.folder);

        std::deque<Step> steps = {TypeName(d.folder + QStringLiteral("/u7"))};
        if (oldSet) steps.push_back(PressButton(QStringLiteral("Да")));
        steps.push_back(PressButton(QStringLiteral("OK")));
        TypedFileNames answers(steps);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
        for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
        EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(Lines(answers.unexpected), Lines({}));
        ASSERT_FALSE(answers.boxes.isEmpty());
        EXPECT_EQ(answers.boxes.last().toStdString(),
                  (QStringLiteral("Пользовательская карта не загружена: ") + d.folder +
                   QStringLiteral("/u7.ppc\n") + GetErrorText(kErrNoGeoObjects))
                      .toStdString());
        EXPECT_EQ(Lines(Written(before, FolderBytes(d.folder))), Lines({}));
        EXPECT_EQ(d.UserMapFile().toStdString(), "");
    }
}

namespace {

// Accepts the Shapefile import's input dialog with its "Принять" while it lives.
struct AcceptInputData {
    int accepted = 0;
    QTimer timer;
    AcceptInputData() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* input = qobject_cast<shp_input_data*>(QApplication::activeModalWidget())) {
                ++accepted;
                QTest::mouseClick(input->pushButton, Qt::LeftButton, {}, input->pushButton->rect().center());
            }
        });
        timer.start(5);
    }
};

// The Shapefile tables and the demo's road layer, predefined, so that no settings file is
// asked for; the program's own prompter.
struct ShapeDesk : Desk {
    QString layer, folder;
    ShapeDesk() {
        if (!w) return;
        w->SetPrompter(std::make_unique<TDialogPrompter>(w.get()));
        said = nullptr;
        const QString base = world.folders.baseDir;
        const ShapeDemo demo = WriteShapeDemo(apptest::Std(base), world.classifier.iniPath);
        EXPECT_TRUE(demo.ok);
        desk::WriteBytes(base + "/SHP/NAME_SLOI.TXT", QString::fromUtf8("roads=61100000/Дороги*\n").toUtf8());
        layer = QString::fromStdString(demo.layer);
        folder = QFileInfo(layer).path();
    }
};

}  // namespace

// "Импорт из Shape..." from the menu, the layer typed into the open dialog and the output
// into the save dialog ("Файл справки цм (*.s**)", which adds no suffix).
TEST(DerivedNames, AShapefileImportAsksAboutAndNamesTheSetItWrites) {
    struct Case {
        const char* name;
        const char* typed;   // in the layer's folder
        const char* stem;    // the set written: the stem before ".s16" and the others
        bool oldSet;         // a set of that stem is there
    };
    const Case cases[] = {
        {"the layer's own name, an old output beside it", "roads.shp", "roads.shp", true},
        {"a member of an old set", "out.h16", "out", true},
        {"a name without a suffix", "fresh", "fresh", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDesk d;
        ASSERT_NE(d.w, nullptr);
        QStringList set;
        for (const char* suffix : {".s16", ".m16", ".h16", ".p16"})
            set << d.folder + QLatin1Char('/') + QString::fromLatin1(c.stem) + QLatin1String(suffix);
        if (c.oldSet)
            for (const QString& f : set) desk::WriteBytes(f, "an old set");
        const auto before = FolderBytes(d.folder);

        std::deque<Step> steps = {TypeName(d.layer), TypeName(d.folder + QLatin1Char('/') + c.typed)};
        if (c.oldSet) steps.push_back(PressButton(QStringLiteral("Да")));
        steps.push_back(PressButton(QStringLiteral("OK")));
        AcceptInputData input;
        TypedFileNames answers(steps);
        ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("import_Shape")));
        for (int i = 0; i < 20 && !answers.Done(); ++i) QApplication::processEvents();
        EXPECT_TRUE(answers.Done()) << answers.unexpected.join('|').toStdString();
        EXPECT_EQ(Lines(answers.unexpected), Lines({}));
        EXPECT_EQ(input.accepted, 1);
        QStringList boxes;
        if (c.oldSet) boxes << Question(set);
        boxes << QString::fromUtf8("\n Преобразование завершено Сформирована цифровая модель местности формата "
                                   "F20S  \n") +
                     set.join(QLatin1Char('\n'));
        EXPECT_EQ(Lines(answers.boxes), Lines(boxes));
        QStringList written;
        for (const QString& f : set) written << QFileInfo(f).fileName();
        written << QStringLiteral("Report_Shape_file_F20S.txt");
        written.sort();
        EXPECT_EQ(Lines(Written(before, FolderBytes(d.folder))), Lines(written)) << "the layer itself as it was";
    }
}

}  // namespace test_derivednames_cases
