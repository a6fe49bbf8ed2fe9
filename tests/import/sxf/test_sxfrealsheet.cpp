// The real sheet K37007.SXF (device coordinates at 20000 units a metre): its lines,
// read and transformed as the conversion pass does, land where GDAL's SXF driver puts
// them, within one device unit (5 m on this sheet).

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "import/sxf/qkonvsxf_f20m.h"
#include "support/testpaths.h"

namespace test_sxfrealsheet_cases {

namespace {

// Parses ogrinfo's text output into coordinate lists keyed by feature number, then compares them
// with points the converter computes from the same sheet. One converter object carries the state:
// passport, scale, sheet code, frame transform and bounds are set before the first record's metric
// is normalised and transformed. Records and GDAL features are paired by a running index. A
// missing sheet or missing ogrinfo skips the test; too few features or compared lines fail it.
std::map<int, std::vector<double>> GdalLines(const QString& ogrinfo, const QString& path) {
    QProcess p;
    p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression head(QStringLiteral("^OGRFeature\\([^)]*\\):(\\d+)$"));
    static const QRegularExpression line(QStringLiteral("^  (MULTI)?LINESTRING Z \\((.*)\\)$"));
    static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    std::map<int, std::vector<double>> features;
    int current = -1;
    for (const QString& l : out.split(QLatin1Char('\n'))) {
        const auto h = head.match(l);
        if (h.hasMatch()) {
            current = h.captured(1).toInt();
            continue;
        }
        const auto g = line.match(l);
        // Only Z geometries match, so a point is three consecutive numbers. Parts of a multi-line
        // are joined into one list, and a geometry before the first feature heading is dropped.
        if (g.hasMatch() && current >= 0) {
            auto it = number.globalMatch(g.captured(2));
            while (it.hasNext()) features[current].push_back(it.next().captured(0).toDouble());
        }
    }
    return features;
}

}  // namespace

TEST(SxfRealSheet, LinesLandWhereGdalPutsThem) {
    const QString path = QString::fromStdString(testpaths::SharedDataDir() + "/sxf/K37007.SXF");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "real SXF sheet not found";
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const QByteArray all = file.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(all.constData());

    QKonvSXF_F20M k({}, QString(), nullptr, nullptr);
    k.pasport.FromBytes(bytes);
    k.scale = k.pasport.Scale;
    k.mapKind = 1;
    k.metricFactor = k.InitDeviceScale();
    EXPECT_DOUBLE_EQ(k.metricFactor, 2.0);
    ASSERT_EQ(k.PrepareTopoSheet(), 0);
    EXPECT_STREQ(k.sheetCode.data(), "0.K-37-007-0-0.A");
    ASSERT_EQ(k.FrameTransformFromCorners(), 0);
    const int32_t* d = k.pasport.DeviceCorners;
    // Each bound takes the outer value of the two corners on that edge, because a projected sheet
    // is skewed and those two corners can differ.
    k.boundsSxf[0] = std::min(d[0], d[6]);
    k.boundsSxf[1] = std::min(d[1], d[3]);
    k.boundsSxf[2] = std::max(d[2], d[4]);
    k.boundsSxf[3] = std::max(d[5], d[7]);
    k.kindF20S = '2';

    const auto gdal = GdalLines(ogrinfo, path);
    ASSERT_GT(gdal.size(), 1000u);

    qint64 pos = 452;
    int index = 0, compared = 0;
    double worst = 0.0;
    while (pos + 32 <= all.size()) {
        k.recHead.FromBytes(bytes + pos);
        // pos advances by this length, so a zero or negative one would keep the loop from ever
        // reaching the end.
        ASSERT_GE(k.recHead.RecordLength, 32);
        const auto it = gdal.find(index);
        if (k.recHead.Localisation() == 0 && k.recHead.MetricLength > 0 && it != gdal.end()) {
            const TSxfMetricElement e = k.recHead.Element();
            k.metricType = e.type;
            k.metricElemSize = e.size;
            k.nPoints = k.recHead.PointCount;
            // Only the metric bytes behind the 32-byte head are copied; points is sized beforehand
            // to two doubles a point.
            k.lenMetricRead = k.nPoints * k.recHead.PointBytes();
            k.metricRaw.assign(bytes + pos + 32, bytes + pos + 32 + k.lenMetricRead);
            k.points.assign(size_t(2 * k.nPoints), 0.0);
            ASSERT_EQ(k.NormalizeMetric(), 0);
            // The result is a byte count: two 8-byte doubles a point, so 10 points give 160.
            ASSERT_EQ(k.TransformMetric(), 16 * k.nPoints) << "record " << index;
            ASSERT_GE(it->second.size(), size_t(3 * k.nPoints)) << "record " << index;
            for (int j = 0; j < k.nPoints; ++j) {
                // GDAL gives the easting with the zone number in front.
                const double de = k.points[size_t(2 * j)] + 7500000.0 - it->second[size_t(3 * j)];
                const double dn = k.points[size_t(2 * j + 1)] - it->second[size_t(3 * j + 1)];
                worst = std::max({worst, std::fabs(de), std::fabs(dn)});
            }
            ++compared;
        }
        pos += k.recHead.RecordLength;
        // Counted for skipped records too, since the index has to stay in step with GDAL's feature
        // numbers.
        ++index;
    }
    // Without a minimum count, worst would stay 0 and the limit below would pass with nothing
    // compared.
    EXPECT_GT(compared, 1000);
    EXPECT_LT(worst, 5.0);
    RecordProperty("largest difference (m)", QString::number(worst).toStdString());
    std::printf("compared %d lines, largest difference %.3f m\n", compared, worst);
}

}  // namespace test_sxfrealsheet_cases
