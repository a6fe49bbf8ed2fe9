// Objects made outside the drawing modes: objects and point lists from text files into
// a window's user map, and the replacement of a tactical object's sign with its undo.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>

#include "editengine/tmapeditor.h"
#include "editing/signreplace.h"
#include "mapwindow/mapchild.h"
#include "mapwindow/mapwindowtest.h"
#include "mapwindow/qadminmaps.h"
#include "model/errortext.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "support/recordingbuilder.h"
#include "support/scriptedprompter.h"

namespace test_fileobjects_cases {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The double space belongs to the expected text. The failure messages below are spelled with one
// space in some places and two in others, so every comparison has to match them exactly.
const QString kDone = U("Операция  выполнена");

// A shown window with a vector map and, unless only the vector map is wanted, an active
// memory-only user map over it with layer "10000000".
struct UserWindow {
    // Each map's raw pointer is taken before release() hands the map over, so vector and map stay
    // usable for the tests while the fixture itself deletes neither.
    explicit UserWindow(bool user = true) {
        auto main = mwtest::MakeMap(0, 6090000, 20000, 6110000);
        vector = main.get();
        EXPECT_EQ(mwtest::Show(v(), main.release()), 1);
        if (user) {
            auto made = mwtest::MakeMap(0, 6090000, 20000, 6110000, 25000, true);
            map = made.get();
            // The axial meridian is 27 degrees, turned into radians by the factor pi/180. The
            // point list test depends on it for the x coordinate it expects.
            map->Param->AxialMeridian = 27 * 0.017453292519943295;
            layer = new TPlane;
            layer->SetCode("10000000");
            map->Insert(layer, -1);
            layer->SetActive(true);
            EXPECT_EQ(mwtest::Show(v(), made.release()), 1);
            // The active flag is moved by hand from the vector map to the user map, so commands
            // that need an active user map find one. With user false neither flag is touched.
            vector->Param->Flags &= ~kParamActiveMap;
            map->Param->Flags |= kParamActiveMap;
        }
        v().prompter = &prompter;
        // The spy is created last, so Prompts() returns only messages sent after the maps were
        // shown and nothing from the set-up.
        status = std::make_unique<QSignalSpy>(&v(), &MapChild::SendStatusBar);
    }
    // Members are destroyed in reverse order, so the builder and the prompter go before the window
    // w. Clearing both pointers here keeps the view from holding dangling ones while it is torn
    // down; w must therefore stay declared ahead of them.
    ~UserWindow() {
        v().otoBuilder = nullptr;
        v().prompter = nullptr;
    }
    MapChild& v() { return *w.view; }
    // Keeps the messages whose second signal argument is 0, in the order sent, and drops the rest.
    // Calling last() on the result needs at least one such message.
    QStringList Prompts() const {
        QStringList out;
        for (const QList<QVariant>& args : *status)
            if (args.at(1).toInt() == 0) out << args.at(0).toString();
        return out;
    }
    // Binary mode writes the tabs and line feeds exactly as given on every platform. The stream is
    // a temporary, so the file is flushed and closed before the path is returned.
    QString File(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return QString::fromStdString(path);
    }
    // A live tactical object of the layer.
    TOtoObj* Add(char kind, std::vector<double> xy, const std::string& sem, uint8_t groupBits = 0) {
        TF20Map* target = map ? map : vector;
        // Reached only in a window built without a user map: the layer is then made on the first
        // call, in the vector map, and reused by later calls. Unlike the constructor's layer it is
        // not made active.
        if (!layer) {
            layer = new TPlane;
            layer->SetCode("10000000");
            target->Insert(layer, -1);
        }
        auto* obj = new TOtoObj;
        layer->Insert(obj, -1);
        obj->Kind = kind;
        obj->Code = "99990000";
        obj->LinkFlags = groupBits;
        obj->Style.Init(11);
        // These two values differ on purpose from the 0 and 1 in AreaSign(), so that a test can
        // tell whether a replacement kept the object's own settings or took the sign's.
        obj->Style.CaptionBox = 2;
        obj->Style.SizeStep = 3;
        // xy is a flat list of coordinate pairs, so four numbers give two points. An odd length
        // would lose its last number in the division.
        obj->SetPoints(int(xy.size() / 2), xy.data());
        if (!sem.empty()) obj->SemText = sem;
        return obj;
    }
    // Deleted objects stay in the layer with their mark set, so Count alone would include them.
    // Without a layer the result is 0.
    int LiveCount() const {
        int n = 0;
        for (int i = 0; layer && i < layer->Count; ++i)
            if (auto* o = dynamic_cast<TVObj*>(layer->At(i)); o && !o->Deleted) ++n;
        return n;
    }

    mwtest::Window w;
    TF20Map* vector = nullptr;
    TF20Map* map = nullptr;
    TPlane* layer = nullptr;
    TScriptedPrompter prompter;
    TRecordingBuilder builder;
    std::unique_ptr<QSignalSpy> status;
    std::string folder = mwtest::ScratchFolder("fileobjects");
};

std::vector<double> PointsOf(const TVObj& obj) { return ReadAllMetric(obj); }

}  // namespace

TEST(ObjectsFromFile, ChecksMessagesAndResults) {
    struct Case {
        const char* name;
        bool userMap;
        bool activeLayer;
        const char* text;  // null: no file chosen
        int created;
        QStringList boxes;
        const char* lastPrompt;
    };
    const std::string road = "4$10000000 2@9:Road/@6100000\t5412345.67\n6101000\t5413000\n";
    // The same record head as road, but with half a coordinate pair after it, which has to come
    // back as the point count error with no object made.
    const std::string shortLine = "4$10000000 2@9:Road/@6100000\n";
    const Case cases[] = {
        {"outside a user map",
         false,
         true,
         road.c_str(),
         0,
         {U("Операция только для пользовательской карты")},
         nullptr},
        {"no file chosen", true, true, nullptr, 0, {U("Не выбран Файл")}, nullptr},
        {"one object", true, true, road.c_str(), 1, {}, "Операция  выполнена"},
        {"no active layer: the warning, then the layer of code 1... takes it",
         true,
         false,
         road.c_str(),
         1,
         {U("Не указан активный слой\nОбъекты помещаются в слой «UnName»")},
         "Операция  выполнена"},
        {"refused by the engine",
         true,
         true,
         shortLine.c_str(),
         0,
         {GetErrorText(kErrPointCount)},
         "Операция  не выполнена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserWindow w(c.userMap);
        if (w.layer && !c.activeLayer) w.layer->SetActive(false);
        if (c.text) w.prompter.names.push_back(w.File("objects.txt", c.text));
        QSignalSpy editModes(&w.v(), &MapChild::changeEditMode);
        const int before = w.LiveCount();
        w.v().CreatNewObjOfFile(QString::fromStdString(w.folder + "/SetParam.ini"));
        EXPECT_EQ(w.LiveCount() - before, c.created);
        QStringList boxes;
        // The file chooser is recorded among the shown entries too. Leaving out the Question icon
        // reduces the list to real message boxes, so a successful case can expect an empty one.
        for (const auto& shown : w.prompter.shown)
            if (shown.icon != TUserPrompter::Icon::Question) boxes << shown.text;
        EXPECT_EQ(boxes, c.boxes);
        for (const auto& shown : w.prompter.shown)
            if (shown.icon != TUserPrompter::Icon::Question) EXPECT_EQ(shown.title, U("ТЕРВАН"));
        // value() gives an empty string for index -1, so a run without any message fails the
        // comparison instead of stopping the program as last() would.
        if (c.lastPrompt) EXPECT_EQ(w.Prompts().value(w.Prompts().size() - 1), U(c.lastPrompt));
        if (!c.userMap) {
            ASSERT_FALSE(editModes.isEmpty());
            EXPECT_EQ(editModes.last().at(0).toInt(), 0);
            EXPECT_EQ(w.prompter.shown.size(), 1u);  // no file was asked for
        }
        // The fallback made the layer of code "1..." active.
        if (!c.activeLayer) EXPECT_TRUE(w.layer->IsActive());
    }
}

TEST(PointListsFromFile, OneTacticalObjectPerList) {
    // A "$" opens a new list: two points, then one, then two, which gives the sizes 2, 1 and 2
    // checked below.
    const std::string three = "4$6100000\t5412000\n6100100\t5412100\n$6100200\t5412200\n$6100300\t5412300\n6100400\t5412400\n";
    {
        SCOPED_TRACE("three lists");
        UserWindow w;
        w.v().otoBuilder = &w.builder;
        // Set beforehand so that the return to None after a successful run can be seen; a file
        // without records leaves it as it was.
        w.v().specInputKind = ModeSpecInput::KeyboardInput;
        w.prompter.names.push_back(w.File("lists.txt", three));
        w.v().AddPointOfFile();
        ASSERT_EQ(w.builder.created.size(), 3u);
        EXPECT_EQ(w.builder.created[0].size(), 2);
        EXPECT_EQ(w.builder.created[1].size(), 1);
        EXPECT_EQ(w.builder.created[2].size(), 2);
        // The second column of the file becomes x and the first becomes y. In zone 5 the easting
        // 5412000 loses the zone prefix 5000000 and the false easting 500000, leaving -88000.
        EXPECT_NEAR(w.builder.created[0][0].x(), -88000.0, 1e-6);  // zoned 5412000 about 27 degrees
        EXPECT_EQ(w.builder.created[0][0].y(), 6100000.0);
        EXPECT_EQ(w.Prompts().last(), kDone);
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::None);
        EXPECT_TRUE(w.v().editObjs.isEmpty());
    }
    {
        SCOPED_TRACE("no builder: nothing made, and that is said");
        UserWindow w;
        w.v().specInputKind = ModeSpecInput::KeyboardInput;
        w.prompter.names.push_back(w.File("lists.txt", three));
        w.v().AddPointOfFile();
        EXPECT_EQ(w.Prompts().last(), U("Операция не выполнена"));
        EXPECT_FALSE(w.Prompts().contains(kDone));
    }
    {
        SCOPED_TRACE("no file chosen");
        UserWindow w;
        w.v().otoBuilder = &w.builder;
        w.v().AddPointOfFile();
        ASSERT_EQ(w.prompter.shown.size(), 2u);  // the chooser, then the box
        EXPECT_EQ(w.prompter.shown[1].icon, TUserPrompter::Icon::Critical);
        EXPECT_EQ(w.prompter.shown[1].text, U("Операция не выполнена,не выбран Файл"));
        EXPECT_TRUE(w.builder.created.empty());
    }
    {
        SCOPED_TRACE("a file without records says nothing");
        UserWindow w;
        w.v().otoBuilder = &w.builder;
        w.v().specInputKind = ModeSpecInput::KeyboardInput;
        w.prompter.names.push_back(w.File("empty.txt", ""));
        w.v().AddPointOfFile();
        EXPECT_TRUE(w.builder.created.empty());
        EXPECT_EQ(w.prompter.shown.size(), 1u);
        EXPECT_EQ(w.v().specInputKind, ModeSpecInput::KeyboardInput);
    }
    {
        SCOPED_TRACE("outside a user map nothing happens");
        UserWindow w(false);
        // The builder is supplied so that its absence cannot be the reason nothing happens. This
        // command ends silently here, whereas CreatNewObjOfFile shows a box.
        w.v().otoBuilder = &w.builder;
        w.v().AddPointOfFile();
        EXPECT_TRUE(w.prompter.shown.empty());
    }
}

// Added points lie 250 units away: the point (5,7) becomes a line to (255,7), and an area goes on
// to (255,257) and back to (5,7). A line turned into an area is closed by repeating its first
// point, after a third point is added if it had only two. Kind 'U' keeps the first two points, a
// point keeps the first, and an empty list stays empty.
TEST(SignReplace, PointsAdaptToTheNewKind) {
    struct Case {
        const char* name;
        char from, to;
        std::vector<double> in, out;
    };
    const std::vector<double> line{0, 0, 10, 0, 10, 10};
    const Case cases[] = {
        {"point to line", '1', '2', {5, 7}, {5, 7, 255, 7}},
        {"point to conditional line", '1', 'U', {5, 7}, {5, 7, 255, 7}},
        {"point to area", '1', '3', {5, 7}, {5, 7, 255, 7, 255, 257, 5, 7}},
        {"line to point", '2', '1', line, {0, 0}},
        {"line to area closes it", '2', '3', line, {0, 0, 10, 0, 10, 10, 0, 0}},
        {"two-point line to area", '2', '3', {0, 0, 10, 0}, {0, 0, 10, 0, 10, 250, 0, 0}},
        {"line to conditional line", '2', 'U', line, {0, 0, 10, 0}},
        {"area to point", '3', '1', line, {0, 0}},
        {"area to conditional line", '3', 'U', line, {0, 0, 10, 0}},
        {"line to line", '2', '2', line, line},
        {"area to line", '3', '2', line, line},
        {"point to point", '1', '1', {5, 7}, {5, 7}},
        {"no points", '1', '3', {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AdaptPointsToKind(c.in, c.from, c.to), c.out) << c.name;
}

// Any item 19 already in the text is cut out and the one from the first argument is appended at
// the end: "9:a/19:3/4:b/" with "19:5/" gives "9:a/4:b/19:5/". Other items of the first argument,
// such as "9:x", are not taken, and the number must match whole, so 190 stays.
TEST(SignReplace, Item19IsCarriedOver) {
    struct Case {
        const char* name;
        std::string from, sem, out;
    };
    const Case cases[] = {
        {"in first place", "9:x/19:5/", "19:3/9:a/", "9:a/19:5/"},
        {"in the middle", "19:5/", "9:a/19:3/4:b/", "9:a/4:b/19:5/"},
        {"absent", "19:5/", "9:a/", "9:a/19:5/"},
        {"empty text", "19:5/", "", "19:5/"},
        {"leading slash", "/19:5/", "/9:a/19:3/", "/9:a/19:5/"},
        {"item 190 is another item", "19:5/", "190:1/", "190:1/19:5/"},
    };
    for (const Case& c : cases) {
        std::string sem = c.sem;
        CarryItem19(c.from, sem);
        EXPECT_EQ(sem, c.out) << c.name;
        EXPECT_EQ(sem.find("//"), std::string::npos) << c.name;
    }
}

namespace {

TOtoObj AreaSign() {
    TOtoObj sign;
    sign.Kind = kKindArea;
    sign.Code = "88880000";
    sign.FontName = "Arial";
    sign.Form = 4;
    sign.Style.Init(13);
    sign.Style.SignNumber = 42;
    sign.Style.CaptionBox = 0;
    sign.Style.SizeStep = 1;
    return sign;
}

}  // namespace

TEST(SignReplace, PointBecomesAreaAndUndoRestoresIt) {
    UserWindow w;
    MapChild& v = w.v();
    TOtoObj* point = w.Add(kKindPoint, {1000, 6095000}, "19:3/9:name/");
    const int oldNumber = point->Number;
    // The window gets a copy, yet the checks below look at the original, so the command has to
    // find its way from the copy back to the live object in the layer.
    v.currentObj.reset(point->Clone());
    QSignalSpy replace(&v, &MapChild::sigObjOTOReplace);
    QSignalSpy dock(&v, &MapChild::vvodspecUZ);
    v.editreplaceSign();
    EXPECT_EQ(dock.size(), 1);
    ASSERT_EQ(replace.size(), 1);
    EXPECT_EQ(replace[0].at(0).toInt(), 1);
    EXPECT_EQ(w.Prompts().last(), U("Выберите знак"));
    ASSERT_EQ(v.currentObj, v.replaceCopy);  // the copy held until the replacement

    const TOtoObj sign = AreaSign();
    w.prompter.answers = {true};
    // With false as the last argument the object keeps its own text and only item 19 comes from
    // the sign: "19:3/9:name/" becomes "9:name/19:5". With true the whole text is replaced, as the
    // group test shows.
    v.slotObjOTOReplace(const_cast<TOtoObj*>(&sign), QStringLiteral("19:5/"), false);
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_EQ(w.prompter.shown[0].title, U("Замена знака"));
    EXPECT_EQ(w.prompter.shown[0].text, U("Типы объектов не совпадают.Заменить?"));
    EXPECT_TRUE(point->Deleted);
    // The replacement is a new object carrying the map's latest number, while the old one is only
    // marked deleted, which is what lets the undo bring it back.
    const auto* area = dynamic_cast<TOtoObj*>(w.layer->FindObjectByNumber(w.map->LastNumber));
    ASSERT_TRUE(area);
    EXPECT_NE(area->Number, oldNumber);
    EXPECT_FALSE(area->Deleted);
    EXPECT_EQ(area->Kind, kKindArea);
    EXPECT_EQ(std::string(area->Code), "88880000");
    EXPECT_EQ(std::string(area->FontName), "Arial");
    EXPECT_EQ(area->Form, 4);
    EXPECT_EQ(area->Style.SignNumber, 42);
    EXPECT_EQ(area->Style.LibraryKind, 13);
    EXPECT_EQ(area->Style.CaptionBox, 2);  // the object's own
    EXPECT_EQ(area->Style.SizeStep, 3);
    EXPECT_EQ(PointsOf(*area),
              (std::vector<double>{1000, 6095000, 1250, 6095000, 1250, 6095250, 1000, 6095000}));
    std::string sem;
    area->ReadSem(sem);
    EXPECT_EQ(sem.substr(0, 11), "9:name/19:5");
    EXPECT_EQ(v.currentObj, nullptr);
    EXPECT_TRUE(v.selectedObjs.isEmpty());

    // Undo swaps the two marks and frees nothing: area is still read after it, so the replacement
    // must stay in the layer as a deleted object.
    ASSERT_EQ(v.editEngine->Otkat(w.map), 1);
    EXPECT_FALSE(point->Deleted);
    EXPECT_TRUE(w.layer->FindObjectByNumber(area->Number)->Deleted);
    EXPECT_EQ(PointsOf(*point), (std::vector<double>{1000, 6095000}));
}

TEST(SignReplace, DeclinedGroupedAndForeign) {
    const TOtoObj sign = AreaSign();
    {
        SCOPED_TRACE("No leaves the layer unchanged");
        UserWindow w;
        TOtoObj* line = w.Add(kKindLine, {0, 6095000, 100, 6095000}, "9:a/");
        w.v().currentObj.reset(line->Clone());
        w.prompter.answers = {false};
        // Count includes deleted objects, so an equal count proves that no replacement was
        // inserted, not merely that the live total is the same.
        const int count = w.layer->Count;
        w.v().slotObjOTOReplace(const_cast<TOtoObj*>(&sign), QString(), false);
        EXPECT_EQ(w.layer->Count, count);
        EXPECT_FALSE(line->Deleted);
        EXPECT_EQ(w.v().editEngine->JournalSize(), 0);
    }
    {
        SCOPED_TRACE("a group member is refused, the other object replaced, same kind without a question");
        UserWindow w;
        TOtoObj* member = w.Add(kKindArea, {0, 6095000, 100, 6095000, 100, 6095100, 0, 6095000}, "", kGroupMember);
        TOtoObj* other = w.Add(kKindArea, {500, 6095000, 600, 6095000, 600, 6095100, 500, 6095000}, "9:b/");
        w.v().currentObj.reset(other->Clone());
        // No answer is queued, because area to area asks nothing. The refused member comes first,
        // so the test also shows that the loop carries on to the next object.
        w.v().selectedObjs = {member->Clone(), other->Clone()};
        w.v().slotObjOTOReplace(const_cast<TOtoObj*>(&sign), QStringLiteral("9:new/"), true);
        ASSERT_EQ(w.prompter.shown.size(), 1u);
        EXPECT_EQ(w.prompter.shown[0].icon, TUserPrompter::Icon::Critical);
        EXPECT_EQ(w.prompter.shown[0].text, U("Операция не выполнена,объект в группе"));
        EXPECT_FALSE(member->Deleted);
        EXPECT_TRUE(other->Deleted);
        const auto* replaced = w.layer->FindObjectByNumber(w.map->LastNumber);
        ASSERT_TRUE(replaced);
        std::string sem;
        replaced->ReadSem(sem);
        EXPECT_EQ(sem.substr(0, 8), "9:new/");  // replaced whole
        EXPECT_EQ(PointsOf(*replaced), PointsOf(*other));
    }
    {
        SCOPED_TRACE("outside a user map");
        UserWindow w(false);
        TOtoObj* obj = w.Add(kKindPoint, {1000, 6095000}, "");
        w.v().currentObj.reset(obj->Clone());
        w.v().slotObjOTOReplace(const_cast<TOtoObj*>(&sign), QString(), false);
        ASSERT_EQ(w.prompter.shown.size(), 1u);
        EXPECT_EQ(w.prompter.shown[0].text, U("Операция не выполнена\nПользовательская карта не активна"));
        EXPECT_FALSE(obj->Deleted);
        w.v().currentObj = nullptr;
    }
}

}  // namespace test_fileobjects_cases
