// Cutting messages out of the exchange server's stream: 10 000 kind-10 messages in one
// burst of about 1 MB, and a 10 MB kind-1 reply fed in 64 KB reads and in 1-byte reads.
// Each is reported with its ratio to copying the same bytes in the same run (the
// floor: no receiver can do with less than one copy).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <cstring>
#include <vector>

#include "network/netframe.h"
#include "network/networkobject.h"

namespace {

using Clock = std::chrono::steady_clock;

QByteArray DeleteBurst() {
    QByteArray burst;
    QVector<int32_t> ids(17);
    for (int i = 0; i < 10000; ++i) {
        for (int k = 0; k < ids.size(); ++k) ids[k] = i * 17 + k;
        burst += netframe::BuildMessage(NetDeleteObject, netframe::DeletePayload(ids));
    }
    return burst;
}

QByteArray UserMapReply() {
    QVector<NetworkObject> records;
    qsizetype size = 0;
    for (int i = 0; size < 10 * 1024 * 1024; ++i) {
        NetworkObject r;
        r.header.id = i;
        r.header.name = QString::fromUtf8("Объект %1").arg(i);
        r.points = {{55.0, 37.0, 100.0}, {55.1, 37.1, 110.0}};
        r.payload = QByteArray(900, char(i));
        size += r.GetSize() + 4;
        records.push_back(r);
    }
    return netframe::BuildMessage(NetUserMap, netframe::UserMapPayload(records));
}

// Seconds per copy of the bytes in chunks of `chunk` into a growing buffer.
double CopySeconds(const QByteArray& bytes, qsizetype chunk, int rounds) {
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        QByteArray copy;
        for (qsizetype pos = 0; pos < bytes.size(); pos += chunk)
            copy.append(bytes.constData() + pos, std::min(chunk, bytes.size() - pos));
        benchmark::DoNotOptimize(copy.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

void Feed(benchmark::State& state, const QByteArray& bytes, qsizetype chunk, int expected) {
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        TFrameReceiver receiver;
        QByteArray block;
        int blocks = 0;
        for (qsizetype pos = 0; pos < bytes.size(); pos += chunk) {
            receiver.Append(bytes.constData() + pos, std::min(chunk, bytes.size() - pos));
            while (receiver.Next(&block)) ++blocks;
        }
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++rounds;
        if (blocks != expected) state.SkipWithError("wrong number of messages");
    }
    const double perRound = total / rounds;
    const double copy = CopySeconds(bytes, chunk, std::max(1, std::min(rounds, 5)));
    state.counters["ms"] = perRound * 1e3;
    state.counters["ratio_to_copy"] = perRound / copy;
    state.counters["MB/s"] = double(bytes.size()) / perRound / 1e6;
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}

void BM_DeleteBurst(benchmark::State& state) {
    static const QByteArray burst = DeleteBurst();
    Feed(state, burst, burst.size(), 10000);
    state.counters["messages/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeleteBurst)->Unit(benchmark::kMillisecond);

void BM_UserMapReply(benchmark::State& state) {
    static const QByteArray reply = UserMapReply();
    Feed(state, reply, qsizetype(state.range(0)), 1);
}
BENCHMARK(BM_UserMapReply)->Arg(64 * 1024)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
