#pragma once
// The stand-in exchange server (tools/exchange-server) run by a test: started on a
// port, driven by commands on its stdin, watched through the JSON events it prints.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QVector>

#include <functional>

#include "network/networkobject.h"
#include "support/testapp.h"
#include "support/testpaths.h"

class TStandIn {
public:
    ~TStandIn() { Stop(); }

    // Starts the server on `port` (0 for any free one); false when it does not listen.
    bool Start(int port = 0) {
        TestApp();
        proc_.setProgram(QStringLiteral(TERVAN_PYTHON));
        proc_.setArguments(
            {QString::fromStdString(testpaths::ProjectDir() + "/tools/exchange-server/exchange_server.py"),
             QString::number(port)});
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        // A server started again is a new one: the events of the last run are gone.
        events_.clear();
        port_ = -1;
        proc_.start();
        if (!proc_.waitForStarted(10000)) return false;
        const QJsonObject* ev =
            WaitFor([](const QJsonObject& e) { return e["event"] == "listening" || e["event"] == "error"; });
        if (!ev || (*ev)["event"] != "listening") return false;
        port_ = (*ev)["port"].toInt();
        return true;
    }
    int Port() const { return port_; }

    // Runs a command and waits for its acknowledgement; false on an error answer.
    bool Command(const QString& line) {
        const QString name = line.section(' ', 0, 0);
        const qsizetype from = events_.size();
        proc_.write((line + "\n").toUtf8());
        proc_.waitForBytesWritten(5000);
        const QJsonObject* ev = WaitFor(
            [&](const QJsonObject& e) {
                return (e["event"] == "done" || e["event"] == "error") && e["command"] == name;
            },
            from);
        return ev && (*ev)["event"] == "done";
    }

    // The first event from index `from` on that matches, waiting for it while the
    // Qt events of the test run; null when none came within the limit.
    const QJsonObject* WaitFor(const std::function<bool(const QJsonObject&)>& match, qsizetype from = 0,
                               int limitMs = 10000) {
        QDeadlineTimer deadline(limitMs);
        for (;;) {
            ReadEvents();
            for (qsizetype i = from; i < events_.size(); ++i)
                if (match(events_[i])) return &events_[i];
            if (deadline.hasExpired() || proc_.state() == QProcess::NotRunning) return nullptr;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            proc_.waitForReadyRead(5);
        }
    }
    // The n-th received message of a kind (counting from 0), waiting for it.
    const QJsonObject* WaitRecv(int kind, int n = 0) {
        QDeadlineTimer deadline(10000);
        for (;;) {
            ReadEvents();
            int seen = 0;
            for (const QJsonObject& e : events_)
                if (e["event"] == "recv" && e["kind"].toInt() == kind && seen++ == n) return &e;
            if (deadline.hasExpired() || proc_.state() == QProcess::NotRunning) return nullptr;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            proc_.waitForReadyRead(5);
        }
    }
    int CountRecv(int kind) {
        ReadEvents();
        int n = 0;
        for (const QJsonObject& e : events_)
            if (e["event"] == "recv" && e["kind"].toInt() == kind) ++n;
        return n;
    }
    const QVector<QJsonObject>& Events() {
        ReadEvents();
        return events_;
    }

    void Stop() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.write("quit\n");
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    // A record as the server's JSON.
    static QString Json(const NetworkObject& r) {
        QJsonArray pts;
        for (const tagDataPoint& p : r.points) pts.append(QJsonArray{p.lat, p.lon, p.height});
        QJsonObject o{{"id", r.header.id},      {"flag", int(r.header.flag)},
                      {"code", qint64(r.code)}, {"type", r.type},
                      {"name", r.header.name},  {"number", r.number},
                      {"points", pts},          {"payload", QString::fromLatin1(r.payload.toHex())}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

private:
    void ReadEvents() {
        while (proc_.canReadLine()) {
            const QByteArray line = proc_.readLine();
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject()) events_.push_back(doc.object());
        }
    }

    QProcess proc_;
    QVector<QJsonObject> events_;
    int port_ = -1;
};

// A loopback port of this test's own: bound (address reuse on) but not listening, so a
// connection to it is refused while the stand-in is stopped, no other program takes it
// meanwhile, and the stand-in (which reuses addresses too) can listen on it again.
class TPortHold {
public:
    TPortHold() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~TPortHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    TPortHold(const TPortHold&) = delete;
    TPortHold& operator=(const TPortHold&) = delete;
    // The port, or -1 when none could be bound.
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = -1;
};

// Runs Qt events until the condition holds or the limit passes.
inline bool SpinUntil(const std::function<bool()>& done, int limitMs = 10000) {
    TestApp();
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
