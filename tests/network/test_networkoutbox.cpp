// A window's changes on their way to the exchange server, told as scripts: what it
// writes to the server, and what a shared user map that comes meanwhile leaves in the
// layer.

#include <gtest/gtest.h>

#include <QStringList>

#include "model/tmap.h"
#include "network/netframe.h"
#include "network/networkoutbox.h"

namespace test_networkoutbox_cases {

namespace {

// The window's map that holds its objects, and another of its maps.
const TObj* WindowMap() {
    static const TMap map;
    return &map;
}
const TObj* OtherMap() {
    static const TMap map;
    return &map;
}

// Objects are named by one letter, which is their payload; their local number is the
// letter's code, in the window's map. "S" is a shared object the window already lists
// with the id 7.
NetworkObject Object(const QString& name, int32_t id = -1) {
    NetworkObject r;
    r.header.id = id;
    r.payload = name.toLatin1();
    r.number = int32_t(name.at(0).unicode());
    r.localMap = WindowMap();
    return r;
}

// The names of records; with `marked`, "@" marks one that names the window's object of
// its name.
QString Names(const QVector<NetworkObject>& records, bool marked = false) {
    QStringList out;
    for (const NetworkObject& r : records) {
        const bool named = marked && r.localMap == WindowMap() && r.number == int32_t(r.payload.at(0));
        out << QString::fromLatin1(r.payload) + (named ? QStringLiteral("@") : QString());
    }
    return out.join(QLatin1Char(','));
}

// Runs a script and gives what happened, one word per event:
//   up / down       the connection comes up (a new one) / is down
//   +A / -A         object A is made / deleted in the window
//   -A/U            the object of A's number deleted in another map of the window
//   gone            the window's map leaves it
//   id:A=5          the server gives A the id 5 (kind 8)
//   map:A=5,X=8     a shared user map with those objects comes
//   kept            the number of changes kept
// The result has "6:A" for an object written, "10:5,7" for deleted ids written,
// "keep:A,B" and "show:X" for what a map leaves of the window's own and of its own
// records ("show:A@" when the map's record of A names the window's A), and "kept=N".
QString RunScript(const QString& script) {
    TNetworkOutbox box;
    TNetworkObjList list;
    list.Append(Object("S", 7));
    QStringList log;
    bool up = true;
    const TNetworkOutbox::Sender writer = [&](int32_t kind, const QByteArray& payload) {
        if (kind == NetInsertObject) {
            NetworkObject r;
            log << (r.FromBytes(payload.constData(), int(payload.size()))
                        ? "6:" + QString::fromLatin1(r.payload)
                        : QStringLiteral("6:?"));
        } else if (kind == NetDeleteObject) {
            QStringList ids;
            for (int32_t id : netframe::ReadDeletePayload(payload)) ids << QString::number(id);
            log << "10:" + ids.join(QLatin1Char(','));
        } else {
            log << QStringLiteral("%1:?").arg(kind);
        }
    };
    auto send = [&] { return up ? writer : TNetworkOutbox::Sender(); };
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == "up") {
            up = true;
            box.LinkUp(send());
        } else if (word == "down") {
            up = false;
        } else if (word.startsWith('+')) {
            const NetworkObject r = Object(word.mid(1));
            list.Append(r);
            box.Insert(r, send());
        } else if (word.startsWith('-')) {
            const QStringList p = word.mid(1).split('/');
            const TObj* map = p.size() > 1 ? OtherMap() : WindowMap();
            box.Delete(list, {{map, Object(p[0]).number}}, send());
        } else if (word == "gone") {
            list.ForgetMaps({WindowMap()});
            box.ForgetMaps({WindowMap()});
        } else if (word.startsWith("id:")) {
            const QStringList p = word.mid(3).split('=');
            box.IdGiven(Object(p[0], p[1].toInt()), send());
        } else if (word.startsWith("map:")) {
            QVector<NetworkObject> records;
            for (const QString& item : word.mid(4).split(',', Qt::SkipEmptyParts)) {
                const QStringList p = item.split('=');
                // As the server sends it: naming no object of this station.
                NetworkObject r = Object(p[0], p[1].toInt());
                r.localMap = nullptr;
                r.number = -1;
                records << r;
            }
            const QVector<NetworkObject> own = box.Reconcile(records, send());
            log << "keep:" + Names(own) << "show:" + Names(records, true);
        } else if (word == "kept") {
            log << QStringLiteral("kept=%1").arg(box.Kept());
        } else {
            ADD_FAILURE() << "unknown word " << word.toStdString();
        }
    }
    return log.join(QLatin1Char(' '));
}

}  // namespace

TEST(NetworkOutbox, Scripts) {
    struct Row {
        const char* name;
        const char* script;
        const char* happened;
    };
    const Row rows[] = {
        {"written at once while up", "+A -S", "6:A 10:7"},
        {"kept while down, written in order when up", "down +A -S +B kept up kept",
         "kept=3 6:A 10:7 6:B kept=0"},
        {"made and deleted while down: nothing goes", "down +A -A kept up", "kept=0"},
        {"a deletion of nothing shared is not kept", "down -Q kept up", "kept=0"},
        {"a map before the id leaves the object", "+A map: id:A=5 map:A=5", "6:A keep:A show: keep: show:A"},
        {"a map while down leaves what is kept", "down +A map:X=8 up", "keep:A show:X 6:A"},
        {"a map while down no longer shows what was deleted", "down -S map:S=7,X=8 up", "keep: show:X 10:7"},
        {"lost before its id, the map has it: not written again", "+A down up map:A=5", "6:A keep: show:A@"},
        {"before its id, the map's record names the window's object", "+A map:A=5,X=8",
         "6:A keep: show:A@,X"},
        {"lost before its id, the map lacks it: written again",
         "+A down up map: map:", "6:A 6:A keep:A show: keep:A show:"},
        {"the map of its own connection does not write it again",
         "+A map: map:", "6:A keep:A show: keep:A show:"},
        {"deleted before its id: deleted by the id", "+A -A id:A=5", "6:A 10: 10:5"},
        {"deleted before its id while down: deleted when up", "+A down -A id:A=5 kept up", "6:A kept=1 10:5"},
        {"lost, deleted, the map has it: deleted by the map's id", "+A down -A up map:A=5,X=8",
         "6:A 10:5 keep: show:X"},
        {"lost, deleted, the map lacks it: nothing more", "+A down -A up map:X=8 id:A=5", "6:A keep: show:X"},
        {"one kept map deletion goes once", "down -S up up", "10:7"},
        {"the same number in another map takes nothing", "+A -A/U -S/U -A id:A=5 -S",
         "6:A 10: 10: 10: 10:5 10:7"},
        {"a map gone: its objects are no entry's", "gone -S down +A gone -A up", "10: 6:A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunScript(QString::fromLatin1(row.script)).toStdString(), row.happened) << row.script;
    }
}

}  // namespace test_networkoutbox_cases
