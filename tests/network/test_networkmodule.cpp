// The network module against the stand-in exchange server: connection and mode, each
// received kind raising its signal, malformed streams, and the relay mode.

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "model/bytecodec.h"
#include "network/netframe.h"
#include "network/networkmodule.h"
#include "network/networkobject.h"
#include "network/standin.h"

namespace test_networkmodule_cases {

namespace {

// Packs a number as the four bytes the stream carries, lowest byte first: I32(5) gives 05 00 00
// 00, the same bytes the raw sends below write by hand as "05000000".
QByteArray I32(int32_t v) {
    QByteArray b(4, '\0');
    bytecodec::PutI32(reinterpret_cast<unsigned char*>(b.data()), v);
    return b;
}

// Builds a record with fixed contents, so tests can compare what comes back field by field; the id
// and name are the caller's. An id of -1 stands for a sign the server has not numbered yet.
NetworkObject Sample(int id, const char* name) {
    NetworkObject r;
    r.header.id = id;
    r.header.flag = 1;
    r.header.name = QString::fromUtf8(name);
    r.code = 15500000;
    r.type = NetGeomTwoPoints;
    r.points = {{55.1, 37.2, 10.0}, {55.3, 37.4, 0.0}};
    // The length 9 has to be given: the payload starts with a zero byte, and a QByteArray built
    // from the bare literal would stop there and be empty. It also shows that zero bytes survive
    // the trip.
    r.payload = QByteArray("\x00\x01payload", 9);
    r.number = 4;
    return r;
}

// Counts the emissions of a signal whose arguments QSignalSpy cannot hold.
struct Counter {
    // Takes a signal with any arguments, because the generic lambda ignores them. The lambda
    // writes through this, so a counter has to stay where it was made; its QObject member already
    // forbids copying. The context is declared after n and so is destroyed first, which ends the
    // connection while n still exists.
    template <typename Signal>
    Counter(NetworkModule* m, Signal signal) {
        QObject::connect(m, signal, &context, [this](auto&&...) { ++n; });
    }
    int count() const { return n; }
    int n = 0;
    QObject context;  // drops the connection with the counter
};

// Takes a whole received block, cuts off its header and decodes the rest. A record that does not
// decode marks the test failed, yet the caller still gets r and goes on, so later comparisons may
// fail too.
NetworkObject RecordOf(const QByteArray& block) {
    NetworkObject r;
    const QByteArray payload = netframe::BlockPayload(block);
    EXPECT_TRUE(r.FromBytes(payload.constData(), int(payload.size())));
    return r;
}

// A module connected to a fresh stand-in on a free port.
struct Connected : ::testing::Test {
    // Start(0) lets the system pick a free port, which the module must be given before it
    // connects. This way tests running side by side do not meet on one port.
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(server.Start(0));
        module.port = server.Port();
        module.ConnectToServer(QStringLiteral("127.0.0.1"));
        // Connecting only begins here: the mode stays -1 until the event loop has run and the
        // connection is made, which is why the next step spins instead of checking at once.
        EXPECT_EQ(module.GetMode(), -1);
        ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
        ASSERT_TRUE(server.WaitFor([](const QJsonObject& e) { return e["event"] == "connected"; }));
    }
    TStandIn server;
    NetworkModule module;
};

}  // namespace

TEST_F(Connected, ModeAndRequestOfTheUserMap) {
    QVector<QString> order;
    QObject::connect(&module, &NetworkModule::createNetworkUserMap, [&] { order << "create"; });
    QByteArray reply;
    // The signal hands over a reference to the block, so the bytes are copied into reply for
    // reading after the handler has returned.
    QObject::connect(&module, &NetworkModule::receiveNetworkUserMap, [&](QByteArray& block) {
        order << "reply";
        reply = block;
    });
    // Both records are stored before the request, since the reply carries what the server holds
    // when it is asked. The second has an empty name, to check that the record after a text of no
    // length is still read correctly.
    ASSERT_TRUE(server.Command("store " + TStandIn::Json(Sample(11, "Рота"))));
    ASSERT_TRUE(server.Command("store " + TStandIn::Json(Sample(12, ""))));
    module.RequestNetworkUserMap();
    const QJsonObject* req = server.WaitRecv(1);
    ASSERT_TRUE(req);
    // The length counts itself, the kind and the payload, but not the marker: 4 + 4 + 4 = 12 for a
    // request of one number.
    EXPECT_EQ((*req)["length"].toInt(), 12);
    EXPECT_EQ((*req)["request"].toInt(), 0);
    ASSERT_TRUE(SpinUntil([&] { return !reply.isEmpty(); }));
    // The signal to prepare the map has to come before the reply, so that receivers have somewhere
    // to put the records when these arrive.
    EXPECT_EQ(order, (QVector<QString>{"create", "reply"}));
    const QVector<NetworkObject> recs = netframe::ReadUserMapPayload(netframe::BlockPayload(reply));
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].header.id, 11);
    EXPECT_EQ(recs[0].header.name, QString::fromUtf8("Рота"));
    EXPECT_EQ(recs[1].payload, Sample(0, "").payload);
}

// What the station sends is decoded by the stand-in from the tables alone.
TEST_F(Connected, StationRecordReadByTheServerAndGivenAnId) {
    QByteArray setId;
    QObject::connect(&module, &NetworkModule::receiveInsertObjectNetworkSetID,
                     [&](QByteArray& b) { setId = b; });
    // The record goes out with id -1. The server answers the same station with the whole record
    // under the id it chose, and that answer raises the set-id signal.
    const NetworkObject sent = Sample(-1, "Танк");
    module.Send(NetInsertObject, sent.ToBytes());
    const QJsonObject* ev = server.WaitRecv(NetInsertObject);
    ASSERT_TRUE(ev);
    const QJsonObject rec = (*ev)["record"].toObject();
    EXPECT_EQ(rec["name"].toString(), QString::fromUtf8("Танк"));
    EXPECT_EQ(rec["code"].toInteger(), 15500000);
    EXPECT_EQ(rec["type"].toInt(), 2);
    EXPECT_EQ(rec["number"].toInt(), 4);
    EXPECT_EQ(rec["flag"].toInt(), 1);
    EXPECT_EQ(rec["points"].toArray()[1].toArray()[0].toDouble(), 55.3);
    // The payload is compared as hex text, since JSON cannot carry the raw bytes; the leading zero
    // byte shows up as "00".
    EXPECT_EQ(rec["payload"].toString(), QString::fromLatin1(sent.payload.toHex()));
    const int assigned = (*ev)["assigned"].toInt();
    ASSERT_TRUE(SpinUntil([&] { return !setId.isEmpty(); }));
    const NetworkObject back = RecordOf(setId);
    EXPECT_EQ(back.header.id, assigned);
    EXPECT_EQ(back.payload, sent.payload);
}

TEST_F(Connected, EachKindRaisesItsSignal) {
    Counter fromDb(&module, &NetworkModule::receiveInsertObjectNetworkFromDB);
    Counter setId(&module, &NetworkModule::receiveInsertObjectNetworkSetID);
    Counter inserted(&module, &NetworkModule::receiveInsertObjectNetwork);
    Counter deleted(&module, &NetworkModule::receiveDeleteObjectNetwork);
    QSignalSpy metricsReq(&module, &NetworkModule::receiveMetricsNetworkReq);
    Counter userMap(&module, &NetworkModule::receiveNetworkUserMap);
    QByteArray lastDelete;
    QObject::connect(&module, &NetworkModule::receiveDeleteObjectNetwork,
                     [&](QByteArray& b) { lastDelete = b; });
    QByteArray lastFromDb;
    QObject::connect(&module, &NetworkModule::receiveInsertObjectNetworkFromDB,
                     [&](QByteArray& b) { lastFromDb = b; });

    // The commands name the kinds by number: 7 is a record from the database, 8 a record with its
    // id set, 6 an insertion, 10 a deletion and 20 a metrics request. Kind 99 is unknown and must
    // raise none of the signals counted here.
    ASSERT_TRUE(server.Command("send 7 " + TStandIn::Json(Sample(-1, "Взвод"))));
    ASSERT_TRUE(server.Command("send 8 " + TStandIn::Json(Sample(3, ""))));
    ASSERT_TRUE(server.Command("send 6 " + TStandIn::Json(Sample(9, ""))));
    ASSERT_TRUE(server.Command("send10 3 4"));
    ASSERT_TRUE(server.Command("send20 5"));
    ASSERT_TRUE(server.Command("sendraw 99 00"));
    ASSERT_TRUE(server.Command("sendraw 20 "));  // a request without a type is dropped
    // This last request closes the sequence. Messages arrive in the order sent, so once the second
    // metrics signal is seen, everything before it has been handled and the counts below are
    // final, the zero for the user map included.
    ASSERT_TRUE(server.Command("send20 3"));
    ASSERT_TRUE(SpinUntil([&] { return metricsReq.count() == 2; }));
    EXPECT_EQ(fromDb.count(), 1);
    EXPECT_EQ(setId.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(userMap.count(), 0);
    EXPECT_EQ(metricsReq[0][0].value<quint32>(), 5u);
    EXPECT_EQ(metricsReq[1][0].value<quint32>(), 3u);
    EXPECT_EQ(netframe::ReadDeletePayload(netframe::BlockPayload(lastDelete)), (QVector<int32_t>{3, 4}));
    EXPECT_EQ(RecordOf(lastFromDb).header.name, QString::fromUtf8("Взвод"));
}

// Noise, broken frames and 1-byte splits replayed from a file: only the good messages
// come out, in order.
TEST_F(Connected, MalformedStreamReplayed) {
    // The values 1, 4 and 5 in the good frames show which ones came through. The broken headers
    // also carry kind 20, so one taken for a message could show up in this same list.
    QVector<int> kinds;
    QObject::connect(&module, &NetworkModule::receiveMetricsNetworkReq, [&](quint32 t) { kinds << int(t); });
    const QByteArray marker(netframe::kMarker, netframe::kMarkerSize);
    QByteArray stream = "noise#$NETW" + netframe::BuildMessage(20, I32(1));
    stream += marker + I32(3) + I32(20);                        // length below 8
    stream += marker + I32(-100) + I32(20);                     // negative length
    stream += marker + I32(netframe::kMaxBlock + 8) + I32(20);  // above the bound
    // The run of 0xff bytes lies between two good frames: the receiver has to skip it and find the
    // marker of the next one.
    stream += netframe::BuildMessage(20, I32(4)) + QByteArray(300, '\xff');
    stream += netframe::BuildMessage(20, I32(5));
    QTemporaryDir dir;
    const QString path = dir.filePath("stream.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stream);
    f.close();
    ASSERT_TRUE(server.Command("replay " + path));
    // The second replay sends the same file one byte at a time, so marker, length and payload are
    // all split between writes. The file ends with a complete frame, so nothing of the first
    // replay is left over to disturb the second.
    ASSERT_TRUE(server.Command("replay " + path + " 1"));
    ASSERT_TRUE(SpinUntil([&] { return kinds.size() == 6; }));
    EXPECT_EQ(kinds, (QVector<int>{1, 4, 5, 1, 4, 5}));
}

// Covers three states without a connection: before any attempt, during and after a refused one,
// and after closing. Sending must do nothing in each of the first two, and the mode is -1
// throughout.
TEST(NetworkModule, WithoutServerNothingIsSent) {
    TestApp();
    NetworkModule module;
    EXPECT_EQ(module.GetMode(), -1);
    module.Send(NetUserMap, I32(0));  // no socket: nothing happens
    module.RequestNetworkUserMap();
    // A refused connection leaves the mode at -1 and sending harmless. The port is held
    // by this test, so the refusal is certain; the failed attempt is what is waited for.
    TPortHold hold;
    ASSERT_GT(hold.Port(), 0);
    module.port = hold.Port();
    QSignalSpy connected(&module, &NetworkModule::clientConnected);
    QSignalSpy failed(&module, &NetworkModule::connectAttemptFailed);
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    // Sent while the attempt is still under way, before the event loop has had a chance to report
    // the refusal.
    module.Send(NetDeleteObject, netframe::DeletePayload({}));
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= 1; }));
    EXPECT_FALSE(failed[0][0].toString().isEmpty());
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(module.GetMode(), -1);
    // After the first failure the next attempt is due after the first pause. This relies on the
    // default pause being long enough that a second attempt has not failed yet when the value is
    // read.
    EXPECT_EQ(module.ReconnectPauseMs(), module.reconnectFirstMs);
    // Closing ends the attempts.
    module.CloseConnection();
    EXPECT_EQ(module.GetMode(), -1);
    // Here -1 means that no further attempt is planned.
    EXPECT_EQ(module.ReconnectPauseMs(), -1);
}

// The pause before each further attempt doubles, up to its bound.
TEST(NetworkModule, PausesBetweenAttemptsGrowToTheirBound) {
    TestApp();
    TPortHold hold;
    ASSERT_GT(hold.Port(), 0);
    NetworkModule module;
    module.port = hold.Port();
    module.reconnectFirstMs = 5;
    module.reconnectLastMs = 20;
    QSignalSpy failed(&module, &NetworkModule::connectAttemptFailed);
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    // Attempts go on while the test spins, so more than five failures may have been recorded; only
    // the first five are compared.
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= 5; }));
    QVector<int> pauses;
    for (int i = 0; i < 5; ++i) pauses << failed[i][1].toInt();
    // Each failure reports the pause that follows it: 5, then 10, then 20. The next doubling would
    // give 40 and is held at 20.
    EXPECT_EQ(pauses, (QVector<int>{5, 10, 20, 20, 20}));
    module.CloseConnection();
}

// A program started before the server reaches it when it comes.
TEST(NetworkModule, StartedBeforeTheServerConnectsWhenItComes) {
    TestApp();
    TPortHold hold;
    ASSERT_GT(hold.Port(), 0);
    NetworkModule module;
    module.port = hold.Port();
    module.reconnectFirstMs = 10;
    module.reconnectLastMs = 50;
    QSignalSpy failed(&module, &NetworkModule::connectAttemptFailed);
    QSignalSpy connected(&module, &NetworkModule::clientConnected);
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= 1; }));
    EXPECT_EQ(module.GetMode(), -1);
    TStandIn server;
    ASSERT_TRUE(server.Start(hold.Port()));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    EXPECT_EQ(connected.count(), 1);
    // Once connected, no attempt is pending, so the pause reads -1 as it does after closing.
    EXPECT_EQ(module.ReconnectPauseMs(), -1);
    Counter reply(&module, &NetworkModule::receiveNetworkUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(SpinUntil([&] { return reply.count() == 1; }));
}

// The server stopped and started again: the loss is noticed (mode -1, nothing sent),
// and the connection comes back by itself, with the buffered half frame gone.
TEST(NetworkModule, ReconnectsAfterTheServerRestarts) {
    TestApp();
    TPortHold hold;
    ASSERT_GT(hold.Port(), 0);
    TStandIn server;
    ASSERT_TRUE(server.Start(hold.Port()));
    NetworkModule module;
    module.port = hold.Port();
    module.reconnectFirstMs = 10;
    module.reconnectLastMs = 50;
    QSignalSpy connected(&module, &NetworkModule::clientConnected);
    QSignalSpy lost(&module, &NetworkModule::clientDisconnected);
    QSignalSpy failed(&module, &NetworkModule::connectAttemptFailed);
    QVector<int> kinds;
    QObject::connect(&module, &NetworkModule::receiveMetricsNetworkReq, [&](quint32 t) { kinds << int(t); });
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    ASSERT_TRUE(server.WaitFor([](const QJsonObject& e) { return e["event"] == "connected"; }));

    // Half a frame, then the server goes.
    const QByteArray msg = netframe::BuildMessage(NetMetricsReq, I32(9));
    // A complete request goes first and is waited for, to show that the connection delivers before
    // the cut frame is sent.
    ASSERT_TRUE(server.Command("sendraw 20 05000000"));
    ASSERT_TRUE(SpinUntil([&] { return kinds.size() == 1; }));
    QTemporaryDir dir;
    QFile half(dir.filePath("half.bin"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // Only the first 25 bytes of the message are sent. Its value 9 must not appear in the list of
    // received kinds at the end.
    half.write(msg.left(25));
    half.close();
    ASSERT_TRUE(server.Command("replay " + half.fileName()));
    server.Stop();
    ASSERT_TRUE(SpinUntil([&] { return lost.count() == 1; }));
    EXPECT_EQ(module.GetMode(), -1);
    EXPECT_FALSE(lost[0][0].toString().isEmpty());
    // Attempts while the server is away fail and are tried again.
    ASSERT_TRUE(SpinUntil([&] { return failed.count() >= 2; }));
    EXPECT_EQ(module.GetMode(), -1);

    ASSERT_TRUE(server.Start(hold.Port()));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    EXPECT_EQ(connected.count(), 2);
    ASSERT_TRUE(server.WaitFor([](const QJsonObject& e) { return e["event"] == "connected"; }));
    // The rest of the half frame from the old connection makes nothing of the new one.
    ASSERT_TRUE(server.Command("sendraw 20 07000000"));
    ASSERT_TRUE(SpinUntil([&] { return kinds.size() == 2; }));
    // Had the old bytes stayed in the buffer, the new message would have been taken as the rest of
    // the cut frame, and 7 would be missing or a wrong value would stand in its place.
    EXPECT_EQ(kinds, (QVector<int>{5, 7}));
    Counter reply(&module, &NetworkModule::receiveNetworkUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(server.WaitRecv(NetUserMap));
    ASSERT_TRUE(SpinUntil([&] { return reply.count() == 1; }));
}

TEST(NetworkModule, InstanceIsOne) {
    EXPECT_EQ(NetworkModule::Instance(), NetworkModule::Instance());
}

// Relay mode: a station's kind 1 reaches only sendNetworkUserMap; every other kind is
// passed to the other stations (kind 20 without a signal of the relay).
TEST(NetworkModule, RelayPassesOnAllButKindOne) {
    TestApp();
    NetworkModule relay;
    // With port 0 the system picks the port, and RelayPort() tells the stations which one it was.
    relay.port = 0;
    ASSERT_TRUE(relay.StartRelay(QHostAddress::LocalHost));
    QSignalSpy added(&relay, &NetworkModule::addClient);
    Counter userMapAsked(&relay, &NetworkModule::sendNetworkUserMap);
    Counter metrics(&relay, &NetworkModule::receiveMetricsNetwork);
    Counter fromDb(&relay, &NetworkModule::receiveInsertObjectNetworkFromDB);
    Counter inserted(&relay, &NetworkModule::receiveInsertObjectNetwork);
    Counter setId(&relay, &NetworkModule::receiveInsertObjectNetworkSetID);
    Counter deleted(&relay, &NetworkModule::receiveDeleteObjectNetwork);
    QSignalSpy req(&relay, &NetworkModule::receiveMetricsNetworkReq);
    QSignalSpy status(&relay, &NetworkModule::serverStatusSignal);

    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, quint16(relay.RelayPort()));
    b.connectToHost(QHostAddress::LocalHost, quint16(relay.RelayPort()));
    // Both stations must be accepted before anything is sent: the relay passes messages on to the
    // stations it has at that moment, and one that joined later would miss the first of them.
    ASSERT_TRUE(SpinUntil([&] { return added.count() == 2; }));
    EXPECT_EQ(relay.status, QString::fromUtf8("Сервер активен.\nПодключено клиентов: 2"));

    // Each socket needs its own receiver, because one read may bring part of a frame or several at
    // once. The inner loops take out every complete frame and leave the rest for the next read.
    TFrameReceiver atB, atA;
    QVector<int32_t> kindsAtB, kindsAtA;
    QObject::connect(&b, &QTcpSocket::readyRead, [&] {
        atB.Append(b.readAll());
        QByteArray block;
        while (atB.Next(&block)) kindsAtB << netframe::BlockKind(block);
    });
    QObject::connect(&a, &QTcpSocket::readyRead, [&] {
        atA.Append(a.readAll());
        QByteArray block;
        while (atA.Next(&block)) kindsAtA << netframe::BlockKind(block);
    });
    // Kind 1 is sent first on purpose: if the relay passed it on, it would stand at the head of
    // the list at b, ahead of 20.
    a.write(netframe::BuildMessage(NetUserMap, I32(0)));
    a.write(netframe::BuildMessage(NetMetricsReq, I32(4)));
    a.write(netframe::BuildMessage(NetInsertObjectFromDB, Sample(-1, "x").ToBytes()));
    a.write(netframe::BuildMessage(NetMetrics, Sample(-1, "").ToBytes()));
    a.write(netframe::BuildMessage(NetDeleteObject, netframe::DeletePayload({1})));
    a.write(netframe::BuildMessage(NetInsertObject, Sample(2, "").ToBytes()));
    a.write(netframe::BuildMessage(NetInsertObjectSetID, Sample(3, "").ToBytes()));
    ASSERT_TRUE(SpinUntil([&] { return kindsAtB.size() == 6; }));
    EXPECT_EQ(kindsAtB, (QVector<int32_t>{20, 7, 21, 10, 6, 8}));
    EXPECT_EQ(userMapAsked.count(), 1);
    EXPECT_EQ(metrics.count(), 1);
    EXPECT_EQ(fromDb.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(setId.count(), 1);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(req.count(), 0);
    // The sender does not get its own messages back.
    EXPECT_TRUE(kindsAtA.isEmpty());

    // The relay's own messages go to every station.
    relay.Send(NetMetricsReq, I32(1));
    ASSERT_TRUE(SpinUntil([&] { return kindsAtA.size() == 1 && kindsAtB.size() == 7; }));

    QSignalSpy closed(&relay, &NetworkModule::closeClient);
    a.disconnectFromHost();
    // One station leaves and the other stays, so the client count and the status text must both
    // drop from 2 to 1.
    ASSERT_TRUE(SpinUntil([&] { return closed.count() >= 1 && relay.ClientCount() == 1; }));
    EXPECT_EQ(relay.status, QString::fromUtf8("Сервер активен.\nПодключено клиентов: 1"));
}

// The program's own port, once, run serially (ctest runs it alone through the
// environment variable); skipped when the port is taken.
TEST(NetworkModuleSerial, DefaultPortEndToEnd) {
    // A fixed port cannot be shared by tests running at the same time, so without the variable the
    // test is skipped, not failed.
    if (qEnvironmentVariableIsEmpty("TERVAN_SERIAL_PORT_TEST")) GTEST_SKIP() << "run by the serial test only";
    TStandIn server;
    if (!server.Start(31000)) GTEST_SKIP() << "port 31000 is taken";
    NetworkModule module;
    // The test does not set the port, so this checks the module's default, and the connection
    // below is made with it.
    EXPECT_EQ(module.port, 31000);
    module.ConnectToServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(SpinUntil([&] { return module.GetMode() == 1; }));
    Counter reply(&module, &NetworkModule::receiveNetworkUserMap);
    module.RequestNetworkUserMap();
    ASSERT_TRUE(SpinUntil([&] { return reply.count() == 1; }));
    ASSERT_TRUE(server.WaitRecv(NetUserMap));
}

}  // namespace test_networkmodule_cases
