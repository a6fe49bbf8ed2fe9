#pragma once
// The process-wide endpoint of the multi-user mode: one TCP connection to the exchange
// server, outgoing messages framed, incoming ones cut out of the stream and turned into
// signals that the map windows handle. A relay mode accepts stations itself and passes
// their messages on to the others; nothing of the program starts it.

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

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
    // The server was reached since ConnectToServer and is still wanted: a connection
    // that is down now comes back by itself. False for a program that never reached it
    // (it works alone) and after CloseConnection.
    bool ServerReached() const { return reached_; }
    // Closes an existing connection and starts connecting to host:port; returns at once.
    // The mode stays -1 until the connection is up. A failed attempt or a lost
    // connection is announced (connectAttemptFailed, clientDisconnected) and tried again
    // after a pause that doubles from reconnectFirstMs up to reconnectLastMs with each
    // failed attempt, until CloseConnection.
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
    // mode becomes -1 and no reconnection is tried.
    void CloseConnection();
    // The pause before the next attempt to reach the server, or -1 when none is planned.
    int ReconnectPauseMs() const { return reconnectTimer.isActive() ? reconnectTimer.interval() : -1; }
    // Relay mode: listens on address:port for stations; false when it cannot.
    bool StartRelay(const QHostAddress& address);
    // The port the relay really listens on (port 0 picks a free one), or -1.
    int RelayPort() const;
    int ClientCount() const { return int(clients.size()); }

    int port = 31000;
    QString status;
    // Pauses before an attempt to reach the server again: the first after a loss or a
    // failure, doubled with each further failure up to the last.
    int reconnectFirstMs = 1000;
    int reconnectLastMs = 30000;

signals:
    void serverStatusSignal(QString text);
    void addClient();
    void closeClient();
    void sendNetworkUserMap(QTcpSocket* station);
    void receiveNetworkUserMap(QByteArray& block);
    void createNetworkUserMap();
    void clientConnected();
    // The connection to the exchange server went down; `reason` is the system's text.
    // It is tried again after reconnectFirstMs.
    void clientDisconnected(QString reason);
    // An attempt to reach the exchange server failed; the next comes after pauseMs.
    void connectAttemptFailed(QString reason, int pauseMs);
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
    void slotClientState(QAbstractSocket::SocketState state);
    void slotReconnect();

private:
    // Hands one block from the server on by its kind.
    void Dispatch(QByteArray& block);
    // Emits the signal of an object block (insert, insert from the database, insert
    // with an id, delete), which the client and the relay hand on alike; any other
    // kind is left alone.
    void EmitObjectBlock(QByteArray& block);

    int mode = -1;
    bool reached_ = false;
    QTcpServer* server = nullptr;
    QList<QTcpSocket*> clients;
    QHash<QTcpSocket*, TFrameReceiver> clientBuffers;
    QTcpSocket* socket = nullptr;
    TFrameReceiver buffer;
    // The server's host while a connection is wanted; the attempts are timed here.
    QString host_;
    QTimer reconnectTimer;
    int nextPauseMs_ = 0;
    // Set while blocks are handed on: a read that comes in meanwhile (a slot that runs
    // an event loop) only appends, and the running loop takes its messages too.
    bool reading_ = false;
};
