#pragma once
// Files the SXF converter tests share: a working copy written by the test SXF writer
// with its first record read back the way the converter reads it, and the four F20S
// output files of a converter in a temporary folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/tf20sobjrec.h"
#include "support/sxfwriter.h"

namespace sxftest {

// Writes out what the converter's protocol stream and output files still hold in their
// buffers, so that a test reads the files as they stand.
inline void Flush(QKonvSXF_F20M& k) {
    if (k.protocol.device()) k.protocol.flush();
    for (QFile* f : {k.fileS.get(), k.fileH.get(), k.fileM.get(), k.fileP.get(), k.fileProtocol.get()})
        if (f != nullptr && f->isOpen()) FlushFile(f);
}

// A protocol "p.txt" of the converter in a temporary folder.
struct Protocol {
    QTemporaryDir dir;
    QKonvSXF_F20M& k;
    explicit Protocol(QKonvSXF_F20M& converter) : k(converter) {
        k.fileProtocol = std::make_unique<QFile>(dir.filePath(QStringLiteral("p.txt")));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        k.protocol.setDevice(k.fileProtocol.get());
    }
    QString Text() const {
        Flush(k);
        QFile f(dir.filePath(QStringLiteral("p.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A working copy "WorkCopy.sxf" holding `file`, opened read-write in the converter, with
// its protocol "p.txt". The first record's head and main metric are read from the file
// at the record's position (behind the passport and descriptor) and normalised, as the
// conversion pass does before it converts a record.
struct WorkCopy {
    QTemporaryDir dir;
    QKonvSXF_F20M* conv = nullptr;

    WorkCopy(QKonvSXF_F20M& k, const sxfw::File& file) : conv(&k) {
        const QString path = dir.filePath(QStringLiteral("WorkCopy.sxf"));
        EXPECT_TRUE(sxfw::Save(path.toStdString(), file));
        k.fileSxf = std::make_unique<QFile>(path);
        EXPECT_TRUE(k.fileSxf->open(QIODevice::ReadWrite));
        k.fileProtocol = std::make_unique<QFile>(dir.filePath(QStringLiteral("p.txt")));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        k.protocol.setDevice(k.fileProtocol.get());
        k.sizeSxf = k.fileSxf->size();
        k.posRecord = 452;  // a 4.0 passport of 400 bytes and a descriptor of 52
        unsigned char head[TSxfRecordHeader::kSize] = {};
        EXPECT_TRUE(k.fileSxf->seek(k.posRecord));
        EXPECT_EQ(k.fileSxf->read(reinterpret_cast<char*>(head), sizeof head), qint64(sizeof head));
        k.recHead.FromBytes(head);
        const TSxfMetricElement e = k.recHead.Element();
        k.metricType = e.type;
        k.metricElemSize = e.size;
        k.nPoints = k.recHead.PointCount;
        k.lenMetricRead = k.nPoints * k.recHead.PointBytes();
        k.metricRaw.assign(size_t(std::max(4096, k.lenMetricRead)), 0);
        EXPECT_EQ(k.fileSxf->read(reinterpret_cast<char*>(k.metricRaw.data()), k.lenMetricRead),
                  qint64(k.lenMetricRead));
        EXPECT_EQ(k.NormalizeMetric(), 0);
        k.posMetric = k.posRecord + k.lenRecordHead + k.lenMetricRead;
        k.points.assign(64, 0.0);
    }

    QString Protocol() const {
        if (conv != nullptr) Flush(*conv);
        QFile f(dir.filePath(QStringLiteral("p.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The four output files of a converter in a temporary folder ("out.p06" and friends).
struct OutputSet {
    QTemporaryDir dir;
    QKonvSXF_F20M* conv;
    QString Path(char c) const {
        return dir.filePath(QStringLiteral("out.") + QChar(c) + QStringLiteral("06"));
    }
    explicit OutputSet(QKonvSXF_F20M& k) : conv(&k) {
        for (auto [f, c] : {std::pair{&k.fileS, 's'}, {&k.fileM, 'm'}, {&k.fileH, 'h'}, {&k.fileP, 'p'}}) {
            *f = std::make_unique<QFile>(Path(c));
            EXPECT_TRUE((*f)->open(QIODevice::ReadWrite));
        }
        k.pathOut = Path('p');
        k.fileProtocol = std::make_unique<QFile>(dir.filePath(QStringLiteral("out.txt")));
        EXPECT_TRUE(k.fileProtocol->open(QIODevice::WriteOnly | QIODevice::Text));
        k.protocol.setDevice(k.fileProtocol.get());
    }
    QByteArray Bytes(char c) const {
        Flush(*conv);
        QFile f(Path(c));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A label (localisation 3) or label template (5) record of code 91000000 with its
// text in the metric.
inline sxfw::Record LabelRecord(int localisation, std::vector<sxfw::Point> points, const std::string& text,
                                char element = 'd') {
    sxfw::Record r;
    r.code = 91000000;
    r.ownNumber = 3;
    r.localisation = localisation;
    r.element = element;
    r.textInMetric = true;
    r.points = std::move(points);
    r.text = text;
    return r;
}

// The converter about to convert a label template of a 1:50 000 sheet without a zone
// (projection 5): real coordinates, or device ones whose raw extent is 0 to 1000.
inline void TemplateState(QKonvSXF_F20M& k, bool real = true) {
    k.pasport.Flags = real ? 0x1B : 0x03;
    k.pasport.Projection = 5;
    k.pasport.TextEncoding = 1;
    k.pasport.DeviceResolution = 40000;
    k.deviceResolution = 40000;
    k.metricFactor = 1.0;
    k.deviceOriginX = 0;
    k.deviceOriginY = 0;
    k.boundsSxf[0] = k.boundsSxf[1] = 0.0;
    k.boundsSxf[2] = k.boundsSxf[3] = 1000.0;
    k.scale = 50000;
    k.textScale = 1.3;
    k.kindF20S = '7';
    k.locSxf = '5';
}

// Object record `number` of an F20S records file (120 bytes a record).
inline TF20SObjRec RecordAt(const QByteArray& s, int number) {
    TF20SObjRec r;
    if (s.size() >= (number + 1) * TF20SObjRec::kSize)
        r.FromBytes(reinterpret_cast<const unsigned char*>(s.data()) + number * TF20SObjRec::kSize);
    return r;
}

}  // namespace sxftest
