// The group commands of a map window and object templates saved from the selection and
// placed on a user map, checked on the live objects and on the sheet's files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editengine/tmapeditor.h"
#include "editing/editwindow.h"
#include "fixtures/f20sfixture.h"
#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "model/userfiles.h"

namespace test_groups_cases {

using edtest::EditWindow;

namespace {

const QString kFailed = QString::fromUtf8("Операция не выполнена");

int Flags(EditWindow& w, int number) {
    const TVObj* o = w.Map().FindObjectByNumber(number);
    return o ? (o->LinkFlags & (kGroupHead | kGroupMember)) : -1;
}

std::vector<int> SelectedNumbers(MapChild& v) {
    std::vector<int> out;
    for (TObj* obj : v.selectedObjs)
        if (const auto* o = dynamic_cast<const TVObj*>(obj)) out.push_back(o->Number);
    std::sort(out.begin(), out.end());
    return out;
}

// Makes the object the window's current object through the view tool.
void MakeCurrent(EditWindow& w, int number) {
    w.v().slotSetMode(ModeFun::PickObjects);
    w.Pick(number);
}

std::vector<TVObj*> LiveObjects(TMap& map) {
    std::vector<TVObj*> out;
    for (int i = 0; i < map.Count; ++i)
        if (auto* plane = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < plane->Count; ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted) out.push_back(o);
    return out;
}

// The window's sheet taken for a user map (picking in it is then the user maps' own:
// objects are made current before).
void UseAsUserMap(EditWindow& w) {
    w.Map().Type = kObjUserMap;
    if (!w.Map().GetActivePlane()) w.Map().FindPlaneByCodeLetter("1")->SetActive(true);
}

}  // namespace

TEST(GroupCommands, Grouping) {
    struct Case {
        const char* name;
        std::vector<int> picks;
        bool emptyEntry;
        QStringList boxes;
        int firstFlags, secondFlags;  // of the first two picks afterwards
    } cases[] = {
        {"one object does nothing", {20}, false, {}, 0, 0},
        {"two ungrouped objects of one layer", {20, 22}, false, {QString::fromUtf8("Группирование выполнено")},
         kGroupHead, kGroupMember},
        {"an object already grouped", {11, 14}, false, {GetErrorText(kErrAlreadyGrouped)}, kGroupHead, 0},
        {"an empty entry does nothing", {20, 22}, true, {}, 0, 0},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        v.slotSetMode(ModeFun::PickObjects);
        for (int n : c.picks) w.Pick(n, 0, Qt::ControlModifier);
        if (c.emptyEntry) v.selectedObjs.append(nullptr);
        const int modesBefore = w.editModes->size();
        v.editcreatgrop();
        EXPECT_EQ(w.Boxes(), c.boxes) << c.name;
        EXPECT_EQ(Flags(w, c.picks[0]), c.firstFlags) << c.name;
        if (c.picks.size() > 1) {
            EXPECT_EQ(Flags(w, c.picks[1]), c.secondFlags) << c.name;
        }
        const bool ran = !c.boxes.isEmpty();
        EXPECT_EQ(w.editModes->size(), modesBefore + (ran ? 1 : 0)) << c.name;
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
        if (c.emptyEntry) v.selectedObjs.removeAll(nullptr);
    }
}

TEST(GroupCommands, UngroupShowRemoveAndInsert) {
    {
        EditWindow w;
        MapChild& v = w.v();
        MakeCurrent(w, 12);
        // After a cut or copy the view tool is 0: nothing happens.
        v.modeFun = ModeFun::None;
        v.editnocreatgrop();
        EXPECT_EQ(Flags(w, 11), kGroupHead);
        v.modeFun = ModeFun::PickObjects;
        v.editnocreatgrop();
        EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Разгруппирование выполнено")});
        for (int n : {11, 12, 15}) EXPECT_EQ(Flags(w, n), 0) << n;
        EXPECT_EQ(int(v.modeEditTask), 0);
        EXPECT_TRUE(w.FilesMatchMemory());
    }
    {
        EditWindow w;
        MapChild& v = w.v();
        v.visualObjGroup();  // no current object
        EXPECT_TRUE(v.selectedObjs.isEmpty());
        MakeCurrent(w, 15);
        v.visualObjGroup();
        EXPECT_EQ(SelectedNumbers(v), (std::vector<int>{11, 12, 15}));
        MakeCurrent(w, 14);
        v.visualObjGroup();  // an ungrouped object shows nothing
        EXPECT_TRUE(v.selectedObjs.isEmpty());
    }
    {
        struct Case {
            const char* name;
            int number;
            QString box;
            int flagsAfter;
        } cases[] = {{"a group head", 11, kFailed, kGroupHead},
                     {"a member", 15, QString::fromUtf8("Удаление из группы выполнено"), 0}};
        for (const Case& c : cases) {
            EditWindow w;
            MapChild& v = w.v();
            MakeCurrent(w, c.number);
            v.delObjOfGroupObj();
            EXPECT_EQ(w.Boxes(), QStringList{c.box}) << c.name;
            EXPECT_EQ(Flags(w, c.number), c.flagsAfter) << c.name;
            EXPECT_EQ(Flags(w, 11), kGroupHead) << c.name;  // 12 is still its member
            EXPECT_EQ(v.currentObj, nullptr) << c.name;
            EXPECT_EQ(v.modeFun, ModeFun::None) << c.name;
            EXPECT_TRUE(w.FilesMatchMemory()) << c.name;
        }
    }
    {
        EditWindow w;
        MapChild& v = w.v();
        MakeCurrent(w, 12);
        v.insObjInGroup();
        EXPECT_EQ(int(v.modeEditTask), 26);
        ASSERT_EQ(w.Engine().clipboard.size(), 1u);
        EXPECT_EQ(w.Engine().clipboard[0].source.number, 11);  // the group's head
        EXPECT_TRUE(v.selectedObjs.isEmpty());
        EXPECT_EQ(v.currentObj, nullptr);
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Укажите объект "));
        w.Pick(14);
        ASSERT_EQ(v.selectedObjs.size(), 1);
        v.funcendAct();
        EXPECT_EQ(w.Boxes(), QStringList{QString::fromUtf8("Вставка в группу выполнена")});
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Операция  выполнена"));
        EXPECT_EQ(Flags(w, 14), kGroupMember);
        EXPECT_TRUE(w.Engine().clipboard.empty());
        EXPECT_EQ(int(v.modeEditTask), 0);
        EXPECT_TRUE(w.FilesMatchMemory());
    }
}

TEST(Templates, Saving) {
    struct Case {
        const char* name;
        bool userMap;
        int current;      // picked before the command (0 none)
        int nameKind;     // 0 a new file, 1 cancelled, 2 a folder (not writable as a file)
        QString box;      // the box shown, empty for none
        int objects;      // objects in the template written, -1 no file
    } cases[] = {
        {"a group member saves the whole group", true, 12, 0, {}, 3},
        {"a lone line", true, 14, 0, {}, 1},
        {"the dialog cancelled", true, 14, 1, {}, -1},
        {"a file that cannot be written", true, 14, 2, "folder", -1},
        {"no user map", false, 14, 0, GetErrorText(kErrUserMapOnly), -1},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        fixtures::ScratchDir out("templates_out");
        const QString file = QString::fromStdString(out.Path()) + "/t.ini";
        const QString folder = QString::fromStdString(out.Path()) + "/folder.ini";
        QDir().mkpath(folder);
        w.prompter.names.push_back(c.nameKind == 0 ? file : c.nameKind == 1 ? QString() : folder);
        MakeCurrent(w, c.current);
        if (c.userMap) UseAsUserMap(w);
        v.editsaveScablon();
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        QStringList boxes = w.Boxes();
        boxes.removeAll(QString());  // the chooser's own entry
        // A file not written is told with its name and the system's reason.
        const QString box = c.box == "folder" ? WriteFailureText(folder, QString::fromLocal8Bit(std::strerror(EISDIR)))
                                              : c.box;
        EXPECT_EQ(boxes, box.isEmpty() ? QStringList() : QStringList{box}) << c.name;
        std::vector<TShablonObj> records;
        const int read = TMapEditor::ReadShablonIni(file, records);
        EXPECT_EQ(read, c.objects < 0 ? kErrOpenFile : c.objects) << c.name;
        if (c.userMap) {
            // The chooser starts in the template folder of the technological ini file.
            const std::string dir =
                TResFStore::ReadIniValue("SHABLON", "DirShablon", "NoFound", w.Map().Store->IniPath());
            EXPECT_EQ(w.prompter.lastProposed, QString::fromStdString(dir)) << c.name;
        }
    }
}

// "Сохранить шаблон" over an old template on a full disk keeps it byte for byte and tells
// the file and why; named as a member of the set the window shows it is refused with the
// hold's reason, the set untouched. Before, the first emptied the old template and the
// second wrote over the sheet's file.
TEST(Templates, SavedWholeAndNeverOverTheSetShown) {
    const struct {
        const char* name;
        bool full;  // else the sheet's metric file is named
    } rows[] = {{"full disk over an old template", true}, {"a member of the set shown", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditWindow w;
        MapChild& v = w.v();
        fixtures::ScratchDir out("templates_full");
        const QString passport = QString::fromStdString(w.files.Passport);
        const QString file = row.full ? QString::fromStdString(out.Path()) + "/t.ini"
                                      : passport.left(passport.size() - 3) + "m" + passport.right(2);
        if (row.full) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[OBJ]\nsize=0\n");
        }
        auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes(file);
        const QByteArray records = bytes(passport.left(passport.size() - 3) + "s" + passport.right(2));
        w.prompter.names.push_back(file);
        MakeCurrent(w, 14);
        UseAsUserMap(w);
        if (row.full) SetFileWriteLimitForTest(FailAfterBytes(0));
        v.editsaveScablon();
        SetFileWriteLimitForTest({});
        QStringList boxes = w.Boxes();
        boxes.removeAll(QString());
        EXPECT_EQ(boxes, QStringList{row.full ? WriteFailureText(file, QString::fromLocal8Bit(std::strerror(ENOSPC)))
                                              : ShownSetRefusalText(kErrMapShownHere, file)});
        EXPECT_EQ(bytes(file), before);
        EXPECT_EQ(bytes(passport.left(passport.size() - 3) + "s" + passport.right(2)), records);
    }
}

TEST(Templates, ChoosingAndPlacing) {
    fixtures::ScratchDir out("templates_place");
    const QString file = QString::fromStdString(out.Path()) + "/group.ini";
    {
        EditWindow w;
        w.prompter.names.push_back(file);
        MakeCurrent(w, 11);
        UseAsUserMap(w);
        w.v().editsaveScablon();
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    // Counts more objects than its 28 bytes can hold.
    const QString damaged = QString::fromStdString(out.Path()) + "/damaged.ini";
    const std::string damagedText = "[OBJ]\nsize=200000000\n1\\X=10\n";
    fixtures::WriteAll(damaged.toStdString(), std::vector<unsigned char>(damagedText.begin(), damagedText.end()));
    struct Case {
        const char* name;
        bool userMap;
        QString chosen;
        QString box;
        int created;
    } cases[] = {
        {"an ordinary vector map", false, file, QString::fromUtf8("Операция только для пользовательской карты"), 0},
        {"no file chosen", true, QString(), QString::fromUtf8("Не выбран Файл"), 0},
        {"a template", true, file, {}, 3},
        {"an unreadable template", true, file + ".none", GetErrorText(kErrOpenFile), 0},
        {"a damaged template", true, damaged, GetErrorText(kErrFormat), 0},
    };
    for (const Case& c : cases) {
        EditWindow w;
        MapChild& v = w.v();
        // The window's conversions go through its main map, which a user map is not.
        const QPointF at = w.At(1500, 3500);
        const TPnt press = w.MapPoint(w.Snapped(at));
        if (c.userMap) UseAsUserMap(w);
        w.prompter.names.push_back(c.chosen);
        const size_t before = LiveObjects(w.Map()).size();
        const int32_t last = w.Map().LastNumber;
        v.CreatNewObjOfShablon(QString::fromStdString(out.Path()) + "/any");
        const bool chosen = c.created > 0 || c.box == GetErrorText(kErrOpenFile) || c.box == GetErrorText(kErrFormat);
        EXPECT_EQ(int(v.modeEditTask), chosen ? 31 : 0) << c.name;
        if (!chosen) {
            EXPECT_EQ(edtest::Ints(*w.editModes).last(), 0) << c.name;
        }
        // The first press inserts and ends the mode; a press afterwards does nothing.
        w.Click(at);
        w.Click(at);
        EXPECT_EQ(int(v.modeEditTask), 0) << c.name;
        QStringList boxes = w.Boxes();
        boxes.removeAll(QString());
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.name;
        EXPECT_EQ(LiveObjects(w.Map()).size(), before + size_t(c.created)) << c.name;
        if (c.created == 0) continue;
        EXPECT_EQ(w.Prompts().last(), QString::fromUtf8("Операция  выполнена")) << c.name;
        // Object by object as the source group, moved so that its centre lies at the press.
        std::vector<TVObj*> made;
        for (TVObj* o : LiveObjects(w.Map()))
            if (o->Number > last) made.push_back(o);
        std::sort(made.begin(), made.end(), [](TVObj* a, TVObj* b) { return a->Number < b->Number; });
        ASSERT_EQ(made.size(), 3u) << c.name;
        const int sources[] = {11, 12, 15};
        TRectD all = w.Map().FindObjectByNumber(11)->Bounds;
        for (int n : {12, 15}) all.Unite(w.Map().FindObjectByNumber(n)->Bounds);
        const TPnt centre = all.Center();
        for (int i = 0; i < 3; ++i) {
            const TVObj* src = w.Map().FindObjectByNumber(sources[i]);
            EXPECT_EQ(made[i]->Code, src->Code) << c.name << i;
            EXPECT_EQ(made[i]->Kind, src->Kind) << c.name << i;
            const std::vector<double> a = ReadAllMetric(*src), b = ReadAllMetric(*made[i]);
            ASSERT_EQ(a.size(), b.size()) << c.name << i;
            for (size_t k = 0; k + 1 < a.size(); k += 2) {
                EXPECT_NEAR(b[k], a[k] - centre.X + press.X, 1e-6) << c.name << i;
                EXPECT_NEAR(b[k + 1], a[k + 1] - centre.Y + press.Y, 1e-6) << c.name << i;
            }
        }
        EXPECT_EQ(made[0]->LinkFlags & kGroupHead, kGroupHead) << c.name;
        EXPECT_EQ(made[1]->LinkFlags & kGroupMember, kGroupMember) << c.name;
        EXPECT_TRUE(w.FilesMatchMemory(false)) << c.name;
    }
}

}  // namespace test_groups_cases
