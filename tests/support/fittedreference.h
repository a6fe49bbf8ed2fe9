#pragma once
// A photo's reference file written by the fit itself: a width x height image whose
// left edge lies at longitude `west`, right edge at `east`, top at latitude `north` and
// bottom at `south` (55.1 and 55.0 unless given), with the given axial meridian (degrees).

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "raster/qblock_pr.h"

inline void WriteFittedReference(const QString& itc, double width, double height, double west, double east,
                                 double meridian, double north = 55.1, double south = 55.0) {
    auto block = std::make_unique<TRepPointBlock>();
    *block = TRepPointBlock{};
    block->Direction = '1';
    block->GeoFlag = '1';
    block->ImageKind = 'S';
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
