#pragma once
// A photo's reference file written by the fit itself: a width x height image whose
// left edge lies at longitude `west`, right edge at `east`, top at latitude `north` and
// bottom at `south` (55.1 and 55.0 unless given), with the given axial meridian (degrees).
// `outerField` is the block's outer-field colour code; the binding dialogs load only a
// file with '0' or '1' there.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "raster/qblock_pr.h"

inline void WriteFittedReference(const QString& itc, double width, double height, double west, double east,
                                 double meridian, double north = 55.1, double south = 55.0,
                                 char outerField = '\0') {
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    block->Direction = '1';
    block->GeoFlag = '1';
    block->ImageKind = 'S';
    block->OuterField = outerField;
    block->AxialMeridian = meridian / 57.29577951308238;
    const double pts[4][4] = {
        {0, 0, west, north}, {width, 0, east, north}, {0, height, west, south}, {width, height, east, south}};
    for (int i = 0; i < 4; ++i) {
        block->SrcX[i] = pts[i][0];
        block->SrcY[i] = pts[i][1];
        block->DstX[i] = pts[i][2];
        block->DstY[i] = pts[i][3];
    }
    block->PointCount = 4;
    block->Degree = 1;
    block->BandCount = 8;
    QBlock_Pr fit(itc);
    fit.block = block.get();
    ASSERT_EQ(fit.Fit(), 1);
}

// The block at the head of a reference file (".itc") or of a transformed image's ".itt";
// PointCount -1 when the file does not hold a whole block.
inline TRepPointBlock ReadReferenceBlock(const QString& path) {
    TRepPointBlock block{};
    block.PointCount = -1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return block;
    const QByteArray bytes = f.read(kRefBlockSize);
    if (bytes.size() == kRefBlockSize) DecodeRepPointBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), block);
    return block;
}
