// Deletions in exchange mode, made in a region's window as the user makes them ("Список
// карт" → "Активная ", then "Идентификация" and "Удаление" of the context menu, or the
// edit mode "Удаление" and "Выполнить "). Object numbers
// are each map's own, and the copies of the signs the server sends keep the numbers
// their stations gave them: a sheet object, the signs of the user's own user map
// u3.ppc and the shared signs of the operational map carry the same numbers. A deletion
// tells the server the ids of exactly the shared signs deleted, and a deletion in the
// region an empty list.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

#include "app/filedialoganswers.h"
#include "model/treg.h"
#include "network/serverdesk.h"

namespace test_networkdeletions_cases {

using namespace netdesk;

namespace {

const QStringList kSigns = {"U1", "U2", "B1", "C1"};

// The ids the server stores its signs under, by their names.
QMap<QString, int> StoredIds(TStandIn& server) {
    QMap<QString, int> out;
    if (const std::optional<QJsonArray> records = StoredRecords(server))
        for (const QJsonValue& r : *records)
            if (const QString name = NameOfRecord(r, kSigns); !name.isEmpty())
                out.insert(name, r.toObject()["id"].toInt());
    return out;
}

// The server ids of a window's shared-object list, in its order.
QList<int> ListedIds(MapChild* child) {
    QList<int> out;
    for (const NetworkObject& e : LinkOf(child)->networkObjects.objects) out << e.header.id;
    return out;
}

// The ids of the n-th deletion the server got (counting from 0), waiting for it: "[3,4]".
std::string DeletedIds(TStandIn& server, int n) {
    const QJsonObject* e = server.WaitRecv(NetDeleteObject, n);
    if (!e) return "none came";
    return QJsonDocument((*e)["ids"].toArray()).toJson(QJsonDocument::Compact).toStdString();
}

std::string Ids(std::initializer_list<int> ids) {
    QJsonArray out;
    for (int id : ids) out << id;
    return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
}

// How the user deletes an object: "Удаление" of the context menu of the pick tool, or the
// edit mode "Удаление" ended with "Выполнить ".
enum class Command { ContextMenu, EditMode };

class NetworkDeletions : public ::testing::TestWithParam<Command> {};

}  // namespace

// U1 placed in u3.ppc before the program ever reached the server (never shared); B1 and
// C1 placed by a sheet's window and a second region window, each the first sign of its
// operational map; U2 placed in u3 while the link is up (shared). The first window's
// operational map shows B1 and C1. Then the user deletes, in the first window, the sheet
// object of B1's number, U1, U2 and C1: the server hears an empty list for the sheet
// object and for U1, U2's id and C1's id, and keeps B1; the window's list holds B1
// alone. Before, every deletion sent the id of the first shared sign of the same number
// in whatever map: the sheet object's took B1 off the server, U1's took C1, and a press
// on C1 deleted B1, whose copy had the same number in the operational map.
TEST_P(NetworkDeletions, ADeletionTellsTheServerOfExactlyTheSharedSignsDeleted) {
    const Command command = GetParam();
    // Takes, among the objects under a press, the one of the map and number the user
    // means.
    desk::ChooseNumber chooser;
    ServerDesk d;
    ASSERT_NE(d.w, nullptr);
    auto deleteAt = [&](QPointF at) {
        if (command == Command::ContextMenu)
            d.DeleteAt(at);
        else
            d.DeleteInEditMode(at);
    };
    const QPointF atU1(3000, 7000), atU2(3000, 5000), atB1(6000, 7000), atC1(6000, 5000);
    const QPointF atSheetObject(1000, 1000);  // the point sign of the sample sheet

    MapChild* a = d.Open(d.rag);
    ASSERT_NE(a, nullptr);
    a->SetObjectChooser(&chooser);
    const QString u3 = d.U3();
    d.said->names.push_back(u3);
    ASSERT_TRUE(apptest::ChooseFromMenu(d.w->ui.menuBar, d.Act("CreateUserMapAct")));
    ASSERT_EQ(MapsOfFile(a, u3).size(), 1u) << d.Boxes().join('|').toStdString();
    TMap* user = MapsOfFile(a, u3)[0];
    d.PlaceCommandPost(atU1, QStringLiteral("U1"));
    ASSERT_EQ(NamesIn(user), "U1") << d.Boxes().join('|').toStdString();

    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap));
    ASSERT_TRUE(SpinUntil([&] { return OperationalMapOf(a) != nullptr; }));
    MapChild* s = d.OpenShared(d.sheet);
    ASSERT_NE(s, nullptr);
    MapChild* r = d.OpenShared(d.rag);
    ASSERT_NE(r, nullptr);
    d.Front(s);
    d.PlaceCommandPost(atB1, QStringLiteral("B1"));
    d.Front(r);
    d.PlaceCommandPost(atC1, QStringLiteral("C1"));
    ASSERT_TRUE(SpinUntil([&] { return d.server.CountRecv(NetInsertObject) == 2; }));
    ASSERT_EQ(NamesIn(OperationalMapOf(s)), "B1");
    ASSERT_EQ(NamesIn(OperationalMapOf(r)), "C1");
    ASSERT_EQ(NamedIn(OperationalMapOf(s), "B1")->Number, NamedIn(OperationalMapOf(r), "C1")->Number);

    // The server goes away and comes back: every window asks for the shared user map
    // again, and the first one's operational map shows B1 and C1.
    ASSERT_TRUE(d.server.Command("drop"));
    ASSERT_TRUE(d.Down());
    const int asked = d.server.CountRecv(NetUserMap);
    ASSERT_TRUE(d.server.Command("listen"));
    ASSERT_TRUE(d.server.WaitRecv(NetUserMap, asked));
    ASSERT_TRUE(d.Settled());
    TMap* operational = OperationalMapOf(a);
    ASSERT_EQ(NamesIn(operational), "B1,C1");

    d.Front(a);
    ASSERT_EQ(a->adminMaps->GetActiveMap(), user);
    d.PlaceCommandPost(atU2, QStringLiteral("U2"));
    d.Act("specSituationAct")->trigger();
    ASSERT_EQ(NamesIn(user), "U1,U2") << d.Boxes().join('|').toStdString();
    ASSERT_TRUE(SpinUntil([&] { return d.server.CountRecv(NetInsertObject) == 3; }));
    // Every sign the window lists has its id, U2's too.
    ASSERT_TRUE(SpinUntil([&] {
        const QList<int> listed = ListedIds(a);
        return listed.size() == 3 && std::all_of(listed.begin(), listed.end(), [](int id) { return id > 0; });
    }));
    const QMap<QString, int> ids = StoredIds(d.server);
    ASSERT_EQ(ids.keys(), (QStringList{"B1", "C1", "U2"}));

    // The numbers the deletions name coincide: U1, B1 and the sheet's point sign.
    auto* region = dynamic_cast<TReg*>(a->adminMaps->GetMainMap());
    ASSERT_NE(region, nullptr);
    auto* sheet = dynamic_cast<TMap*>(region->At(0));
    ASSERT_NE(sheet, nullptr);
    const int number = NamedIn(user, "U1")->Number;
    ASSERT_EQ(NamedIn(operational, "B1")->Number, number);
    TVObj* sheetObject = sheet->FindObjectByNumber(number);
    ASSERT_TRUE(sheetObject && !sheetObject->Deleted && sheetObject->Code == "41100000");

    // The sheet's point sign, in the region made the active map.
    ASSERT_TRUE(d.MakeActive(region));
    chooser.sheet = sheet;
    chooser.number = number;
    deleteAt(atSheetObject);
    ASSERT_TRUE(sheetObject->Deleted) << d.Boxes().join('|').toStdString();
    EXPECT_EQ(DeletedIds(d.server, 0), "[]") << "a sheet's object is no shared sign";

    // U1 and U2 in u3 made the active map.
    ASSERT_TRUE(d.MakeActive(user));
    chooser.sheet = user;
    chooser.number = NamedIn(user, "U1")->Number;
    deleteAt(atU1);
    ASSERT_EQ(NamesIn(user), "U2") << d.Boxes().join('|').toStdString();
    EXPECT_EQ(DeletedIds(d.server, 1), "[]") << "U1 was never shared";
    chooser.number = NamedIn(user, "U2")->Number;
    deleteAt(atU2);
    ASSERT_EQ(NamesIn(user), "") << d.Boxes().join('|').toStdString();
    EXPECT_EQ(DeletedIds(d.server, 2), Ids({ids["U2"]}));

    // C1 in the operational map made the active map.
    ASSERT_TRUE(d.MakeActive(operational));
    chooser.sheet = operational;
    chooser.number = NamedIn(operational, "C1")->Number;
    deleteAt(atC1);
    EXPECT_EQ(NamesIn(operational), "B1") << d.Boxes().join('|').toStdString();
    EXPECT_EQ(DeletedIds(d.server, 3), Ids({ids["C1"]}));

    EXPECT_EQ(d.server.CountRecv(NetDeleteObject), 4);
    EXPECT_EQ(StoredNames(d.server, kSigns), "B1");
    EXPECT_EQ(ListedIds(a), QList<int>{ids["B1"]});
    // Nothing was told (the file dialog of u3 has no text).
    QStringList told = d.Boxes();
    told.removeAll(QString());
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    a->SetObjectChooser(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, NetworkDeletions,
                         ::testing::Values(Command::ContextMenu, Command::EditMode),
                         [](const ::testing::TestParamInfo<Command>& info) {
                             return std::string(info.param == Command::ContextMenu ? "ContextMenu"
                                                                                   : "EditMode");
                         });

}  // namespace test_networkdeletions_cases
