#pragma once
// The process-wide endpoint of the multi-user mode: one TCP connection to the exchange
// server, outgoing messages framed, incoming ones cut out of the stream and turned into
// signals that the map windows handle. A relay mode accepts stations itself and passes
// their messages on to the others; nothing of the program starts it.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "network/netframe.h"

class QHostAddress;
class QTcpServer;
class QTcpSocket;

class NetworkModule : public QObject {
    Q_OBJECT

public:
    // The single module of the program, made on the first call and never deleted.
    static NetworkModule* Instance();
    // A module of its own (tests, relay); Instance() is the program's one.
    NetworkModule();
    ~NetworkModule() override;

    // -1 not connected, 1 connected to the exchange server.
    int GetMode() const { return mode; }
    // Closes an existing connection and starts connecting to host:port; returns at once.
    // The mode stays -1 until the connection is up; a failure is not reported.
    void ConnectToServer(const QString& host);
    // Every map window prepares its network layer (createNetworkUserMap), then the
    // shared user map is asked for (kind 1, payload int32 0).
    void RequestNetworkUserMap();
    // Writes a framed message to every accepted station in relay mode, else to the
    // server connection when there is one, else nowhere.
    void SendMessage(const QByteArray& message);
    // BuildMessage(kind, payload) sent as SendMessage does.
    void Send(int32_t kind, const QByteArray& payload) { SendMessage(netframe::BuildMessage(kind, payload)); }
    // Drops the server connection, or in relay mode the server and its stations; the
    // mode becomes -1.
    void CloseConnection();
    // Relay mode: listens on address:port for stations; false when it cannot.
    bool StartRelay(const QHostAddress& address);
    // The port the relay really listens on (port 0 picks a free one), or -1.
    int RelayPort() const;
    int ClientCount() const { return int(clients.size()); }

    int port = 31000;
    QString status;

signals:
    void serverStatusSignal(QString text);
    void addClient();
    void closeClient();
    void sendNetworkUserMap(QTcpSocket* station);
    void receiveNetworkUserMap(QByteArray& block);
    void createNetworkUserMap();
    void clientConnected();
    void receiveInsertObjectNetwork(QByteArray& block);
    void receiveInsertObjectNetworkFromDB(QByteArray& block);
    void receiveInsertObjectNetworkSetID(QByteArray& block);
    void receiveMetricsNetworkReq(quint32 type);
    void receiveMetricsNetwork(QByteArray& block);
    void receiveDeleteObjectNetwork(QByteArray& block);
    // Asks the windows to repaint; nothing emits it yet.
    void Update();

private slots:
    void slotNewConnection();
    void slotConnected();
    void clientSlotDisconnected();
    void slotReadServer();
    void slotReadClient();

private:
    // Hands one block from the server on by its kind.
    void Dispatch(QByteArray& block);
    // Emits the signal of an object block (insert, insert from the database, insert
    // with an id, delete), which the client and the relay hand on alike; any other
    // kind is left alone.
    void EmitObjectBlock(QByteArray& block);

    int mode = -1;
    QTcpServer* server = nullptr;
    QList<QTcpSocket*> clients;
    QHash<QTcpSocket*, TFrameReceiver> clientBuffers;
    QTcpSocket* socket = nullptr;
    TFrameReceiver buffer;
    // Set while blocks are handed on: a read that comes in meanwhile (a slot that runs
    // an event loop) only appends, and the running loop takes its messages too.
    bool reading_ = false;
};
