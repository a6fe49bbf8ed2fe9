// The exchange server's byte stream: the input, cut into reads whose sizes come from
// its first byte, goes through the frame receiver, and every block handed out is read
// as its kind's payload (the user-map records, the deletion ids, one record). The
// input is also read whole as one record, and what reads is written and read back.

#include <QByteArray>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "network/netframe.h"
#include "network/networkobject.h"

namespace {

std::vector<std::string> SampleInputs() {
    NetworkObject rec;
    rec.header.id = 4;
    rec.header.name = QString::fromUtf8("Рота");
    rec.points = {{55.0, 37.0, 120.0}, {55.1, 37.2, 0.0}};
    rec.payload = QByteArray("\x01\x02\x03", 3);
    QByteArray stream = netframe::BuildMessage(NetUserMap, netframe::UserMapPayload({rec, NetworkObject()}));
    stream += netframe::BuildMessage(NetInsertObjectFromDB, rec.ToBytes());
    stream += netframe::BuildMessage(NetDeleteObject, netframe::DeletePayload({1, 2}));
    stream += netframe::BuildMessage(NetMetricsReq, QByteArray(4, '\x04'));
    std::vector<std::string> out;
    for (char chunk : {'\x00', '\x01', '\x07', '\x40'})
        out.push_back(std::string(1, chunk) + stream.toStdString());
    out.push_back(std::string(1, '\x10') + rec.ToBytes().toStdString());
    return out;
}

void ReadBlock(const QByteArray& block) {
    const QByteArray payload = netframe::BlockPayload(block);
    switch (netframe::BlockKind(block)) {
        case NetUserMap:
            for (const NetworkObject& r : netframe::ReadUserMapPayload(payload))
                if (r.ToBytes().size() != r.GetSize()) std::abort();
            break;
        case NetDeleteObject:
            if (netframe::ReadDeletePayload(payload).size() > payload.size() / 4) std::abort();
            break;
        default: {
            NetworkObject r;
            r.Deserialize(payload.constData(), int(payload.size()));
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    const size_t chunk = size_t(data[0] & 0x3f) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t len = size - 1;

    TFrameReceiver receiver;
    QByteArray block;
    for (size_t pos = 0; pos < len; pos += chunk) {
        receiver.Append(bytes + pos, qsizetype(std::min(chunk, len - pos)));
        while (receiver.Next(&block)) ReadBlock(block);
        // Without a marker only a possible marker start is kept.
        if (netframe::FindMarker(QByteArray(bytes, qsizetype(std::min(pos + chunk, len))), 0) < 0 &&
            receiver.Pending() > netframe::kMarkerSize)
            std::abort();
    }

    NetworkObject whole;
    if (whole.Deserialize(bytes, int(len)) > 0) {
        const QByteArray again = whole.ToBytes();
        NetworkObject back;
        if (whole.FromBytes(bytes, int(len)) && !back.FromBytes(again.constData(), int(again.size()))) std::abort();
    }
    return 0;
}
