/*
 * Sets up a converter with its output files open in a scratch folder and reads back what it wrote.
 * The constructor must run first, then OpenLayer, then a conversion. A record from Records gives
 * Sem and Metric the offsets and lengths of its data in the other two files.
 */
#include "convertharness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/bytecodec.h"
#include "shapetestsupport.h"

ConvertHarness::ConvertHarness(int outEllipsoid, double meridianDeg) {
    records = dir.path() + "/out.s16";
    conv->outEllipsoid = outEllipsoid;
    // Degrees to radians, the divisor being 180/pi: 39 becomes about 0.6807.
    conv->axialMeridian = meridianDeg / 57.29577951308238;
    std::memcpy(conv->sheetName, "0N37SA1230100000", 16);
    conv->mapScale = 25000;
    prompter.names.push_back(records);
    QString name = records;
    EXPECT_EQ(conv->CreateOutFiles(name), 0);
    EXPECT_EQ(conv->WriteHeader(), 0);
    conv->objNumber = 1;
    // Record 0 takes bytes 0 to 119, so object 1 starts at byte 120, where Records begins reading
    // by default.
    conv->recPos = 120;
    conv->metricPos = conv->semPos = conv->metricLen = conv->semLen = 0;
}

void ConvertHarness::OpenLayer(const QString& shp, int ellipsoid, int projection, double falseEasting,
                               double meridianDeg) {
    ASSERT_EQ(conv->OpenShapeFiles(shp), 0);
    TShpLayer layer;
    layer.fileName = shp;
    layer.ellipsoid = ellipsoid;
    layer.projection = projection;
    layer.falseEasting = falseEasting;
    // A negative meridian means the output's own, already in radians.
    layer.axialMeridian = meridianDeg < 0 ? conv->axialMeridian : meridianDeg / 57.29577951308238;
    conv->layers = {layer};
    ASSERT_EQ(conv->UseLayer(0), 0);
}

std::vector<TF20SObjRec> ConvertHarness::Records(int first) const {
    std::fflush(conv->recFile);
    const QByteArray bytes = shapetest::ReadFile(WrittenFile(*conv, records, 's'));
    std::vector<TF20SObjRec> out;
    // Takes whole records only: 360 bytes with `first` 1 give records 1 and 2.
    for (int n = first; (n + 1) * 120 <= bytes.size(); ++n) {
        TF20SObjRec r;
        r.FromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()) + n * 120);
        out.push_back(r);
    }
    return out;
}

std::string ConvertHarness::Sem(const TF20SObjRec& r) const {
    std::fflush(conv->semFile);
    const QByteArray bytes = shapetest::ReadFile(WrittenFile(*conv, records, 'h'));
    return bytes.mid(int(r.SemOffset), int(r.SemLength)).toStdString();
}

std::vector<double> ConvertHarness::Metric(const TF20SObjRec& r) const {
    std::fflush(conv->metricFile);
    const QByteArray bytes = shapetest::ReadFile(WrittenFile(*conv, records, 'm'));
    std::vector<double> xy;
    // MetricLength counts bytes, eight to a number: 32 gives four values.
    for (uint32_t i = 0; i < r.MetricLength / 8; ++i)
        xy.push_back(bytecodec::GetF64(reinterpret_cast<const unsigned char*>(bytes.constData()) +
                                       r.MetricOffset + 8 * i));
    return xy;
}
