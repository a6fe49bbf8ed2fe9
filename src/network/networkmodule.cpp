/*
 * Runs one of two roles over TCP: a client that keeps its link to a server alive, or a relay that
 * accepts stations and forwards their messages. Starting either role first closes whatever was
 * open, so the server and the client socket are never both set. Incoming bytes go through a frame
 * receiver, one for the client link and one per station, and complete blocks leave as signals
 * chosen by kind. Slots may close the connection while a block is being handed on, so the reading
 * code checks its state again after each signal.
 */
#include "network/networkmodule.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "model/bytecodec.h"

namespace {
// Limits what a socket holds unread, not the size of a message: longer blocks are put together in
// the frame receiver over several reads.
constexpr qint64 kReadBufferSize = 1000000;

QString RelayStatus(int count) {
    return NetworkModule::tr("Сервер активен.\nПодключено клиентов: %1").arg(count);
}
}  // namespace

NetworkModule* NetworkModule::Instance() {
    static NetworkModule* module = new NetworkModule;
    return module;
}

NetworkModule::NetworkModule() : QObject(nullptr) {
    reconnectTimer.setSingleShot(true);
    connect(&reconnectTimer, &QTimer::timeout, this, &NetworkModule::slotReconnect);
}

NetworkModule::~NetworkModule() {
    CloseConnection();
}

void NetworkModule::ConnectToServer(const QString& host) {
    // Also stops a planned retry, so an attempt for the previous host cannot fire later.
    CloseConnection();
    host_ = host;
    nextPauseMs_ = reconnectFirstMs;
    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, &NetworkModule::slotConnected);
    connect(socket, &QTcpSocket::readyRead, this, &NetworkModule::slotReadClient);
    // The socket ends every failed attempt and every lost connection in the unconnected
    // state, whatever error led there.
    connect(socket, &QTcpSocket::stateChanged, this, &NetworkModule::slotClientState);
    socket->setReadBufferSize(kReadBufferSize);
    socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
}

void NetworkModule::slotConnected() {
    mode = 1;
    reached_ = true;
    nextPauseMs_ = reconnectFirstMs;
    emit clientConnected();
}

void NetworkModule::slotClientState(QAbstractSocket::SocketState state) {
    // Only the current socket's fall to the unconnected state counts; intermediate states of an
    // attempt pass by.
    if (state != QAbstractSocket::UnconnectedState || !socket || sender() != socket) return;
    // What the server sent before it went is still handed on.
    if (mode == 1 && socket->bytesAvailable() > 0) slotReadClient();
    if (!socket) return;  // a slot closed the connection
    // Read before the mode is reset, since it decides which of the two signals is emitted below.
    const bool wasUp = mode == 1;
    mode = -1;
    // A frame cut off by the loss is never completed.
    buffer.Clear();
    const QString reason = socket->errorString();
    if (wasUp) nextPauseMs_ = reconnectFirstMs;
    const int pause = std::max(0, nextPauseMs_);
    // The current pause is used first and then doubled for the next failure. With the default
    // settings the waits are 1000, 2000, 4000, 8000, 16000 and then 30000 ms. The lower bound of 1
    // lets a pause of 0 grow as well, and the cap never falls below the first pause.
    nextPauseMs_ = std::min(std::max(1, nextPauseMs_) * 2, std::max(reconnectFirstMs, reconnectLastMs));
    // Started before the signals, so that a slot calling CloseConnection really cancels the retry.
    reconnectTimer.start(pause);
    if (wasUp)
        emit clientDisconnected(reason);
    else
        emit connectAttemptFailed(reason, pause);
}

void NetworkModule::slotReconnect() {
    // The same socket is used again, so its signal connections stay in place. The port is read at
    // each attempt, and a changed value applies from the next one.
    if (!socket || host_.isEmpty() || socket->state() != QAbstractSocket::UnconnectedState) return;
    socket->connectToHost(host_, quint16(port), QIODevice::ReadWrite);
}

void NetworkModule::RequestNetworkUserMap() {
    emit createNetworkUserMap();
    // With its marker this message takes 32 bytes: 20 for the marker, 8 for length and kind, 4 for
    // the payload.
    Send(NetUserMap, QByteArray(4, '\0'));
}

void NetworkModule::SendMessage(const QByteArray& message) {
    if (server) {
        for (QTcpSocket* client : clients) client->write(message);
    } else if (socket) {
        socket->write(message);
    }
}

void NetworkModule::CloseConnection() {
    reconnectTimer.stop();
    host_.clear();
    reached_ = false;
    if (socket) {
        // Deleted later: this may run inside a slot reached from the socket's own signal.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
        buffer.Clear();
    } else if (server) {
        for (QTcpSocket* client : clients) {
            // Cut off first for the same reason: clientSlotDisconnected would otherwise remove
            // entries from the list while this loop walks it.
            client->disconnect(this);
            client->abort();
            client->deleteLater();
        }
        clients.clear();
        clientBuffers.clear();
        server->close();
        server->deleteLater();
        server = nullptr;
    }
    mode = -1;
}

bool NetworkModule::StartRelay(const QHostAddress& address) {
    CloseConnection();
    server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, &NetworkModule::slotNewConnection);
    if (!server->listen(address, quint16(port))) {
        delete server;
        server = nullptr;
        return false;
    }
    return true;
}

int NetworkModule::RelayPort() const {
    return server ? int(server->serverPort()) : -1;
}

void NetworkModule::slotReadClient() {
    if (!socket) return;
    buffer.Append(socket->readAll());
    // A nested call leaves its bytes to the loop already running, which keeps the blocks in order.
    if (reading_) return;
    reading_ = true;
    QByteArray block;
    for (;;) {
        while (buffer.Next(&block)) {
            Dispatch(block);
            if (!socket) break;  // a slot closed the connection
        }
        // Data that arrived while the slots ran is not announced again: take it now.
        if (!socket || socket->bytesAvailable() == 0) break;
        buffer.Append(socket->readAll());
    }
    reading_ = false;
}

void NetworkModule::Dispatch(QByteArray& block) {
    switch (netframe::BlockKind(block)) {
        case NetUserMap:
            emit receiveNetworkUserMap(block);
            break;
        // The block must have 12 bytes, 8 of header and 4 of type.
        case NetMetricsReq:
            // The requested geometry type; a request without one is dropped.
            if (block.size() >= netframe::kBlockHeader + 4)
                emit receiveMetricsNetworkReq(quint32(
                    bytecodec::GetI32(reinterpret_cast<const unsigned char*>(block.constData()) + 8)));
            break;
        default:
            // Kind 21 from the server ends here without a signal; only the relay side announces
            // it.
            EmitObjectBlock(block);
            break;
    }
}

void NetworkModule::EmitObjectBlock(QByteArray& block) {
    switch (netframe::BlockKind(block)) {
        case NetInsertObject:
            emit receiveInsertObjectNetwork(block);
            break;
        case NetInsertObjectFromDB:
            emit receiveInsertObjectNetworkFromDB(block);
            break;
        case NetInsertObjectSetID:
            emit receiveInsertObjectNetworkSetID(block);
            break;
        case NetDeleteObject:
            emit receiveDeleteObjectNetwork(block);
            break;
        default:
            break;
    }
}

void NetworkModule::slotNewConnection() {
    if (!server) return;
    // One signal may stand for several waiting stations, so the queue is emptied.
    while (QTcpSocket* client = server->nextPendingConnection()) {
        client->setReadBufferSize(kReadBufferSize);
        // Deletion is deferred to the event loop, so the pointer is still valid when
        // clientSlotDisconnected runs for the same signal.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::disconnected, this, &NetworkModule::clientSlotDisconnected);
        connect(client, &QTcpSocket::readyRead, this, &NetworkModule::slotReadServer);
        clients.append(client);
        clientBuffers.insert(client, TFrameReceiver());
        status = RelayStatus(int(clients.size()));
        emit serverStatusSignal(status);
        emit addClient();
    }
}

void NetworkModule::slotReadServer() {
    QTcpSocket* sender = qobject_cast<QTcpSocket*>(QObject::sender());
    if (!sender || !clientBuffers.contains(sender)) return;
    // Each station has its own receiver, so the halves of messages from different stations never
    // mix.
    clientBuffers[sender].Append(sender->readAll());
    QByteArray block;
    // The buffer is looked up anew each time: a slot may have dropped the station.
    while (clientBuffers.contains(sender) && clientBuffers[sender].Next(&block)) {
        const int32_t kind = netframe::BlockKind(block);
        if (kind == NetUserMap) {
            emit sendNetworkUserMap(sender);
            // A map request is answered to the asking station alone and is not forwarded.
            continue;
        }
        if (kind == NetMetrics)
            emit receiveMetricsNetwork(block);
        else
            EmitObjectBlock(block);
        // Framed after the local slots ran: they get the block by reference, so a change made
        // there would go out to the others too. Kinds without a local signal, such as 20, are
        // forwarded as well.
        const QByteArray message = netframe::Reframe(block);
        for (QTcpSocket* client : clients)
            if (client != sender) client->write(message);
    }
}

void NetworkModule::clientSlotDisconnected() {
    // Walks backwards so that removing an entry does not shift those still to be visited. Stations
    // are found by state, not by sender, so one call clears every station that is already down.
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        if (clients[i]->state() == QAbstractSocket::UnconnectedState) {
            clientBuffers.remove(clients[i]);
            clients.removeAt(i);
        }
    }
    status = RelayStatus(int(clients.size()));
    emit serverStatusSignal(status);
    emit closeClient();
}
