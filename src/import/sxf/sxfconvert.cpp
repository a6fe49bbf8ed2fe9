// The conversion pass of one prepared SXF file: a first pass that sizes the buffers
// and finds the frame record, the projection and sheet-frame set-up by map kind, the
// record loop with its label-link mode, and the closing objects, header and passport.

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geodesy/projections.h"
#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tconvertfeedback.h"
#include "model/bytecodec.h"

namespace {

const QString kReadError = QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
const QString kStructureError =
    QStringLiteral("Прерван процесс конвертирования: Нарушена структура исходного файла!");
const QString kMemoryError =
    QStringLiteral("Прерван процесс конвертирования: Ошибка выделения динамической памяти!");
const QString kWriteError = QStringLiteral("Прерван процесс конвертирования: Ошибка записи выходного файла!");

// The most points a frame record may have: the frame outline holds 128.
constexpr int kMaxFramePoints = 128;

}  // namespace

// Converts one prepared source and returns 0, or a negative code: -11 refused projection, -2 read
// error, -10 broken structure, -4 memory, -3 output error. The steps share members, so their order
// matters: the first pass gives sizes and the frame position, the set-up gives the transform, and
// the record loop uses both. The index goes into the progress prefix and nothing else, so the
// second of three files shows "2 из 3: ".
int QKonvSXF_F20M::ConvertFile(int index) {
    TConvertFeedback* bar = progressBar;
    const QString prefix = nFiles > 1 ? QString::number(index + 1) + QStringLiteral(" из ") +
                                            QString::number(nFiles) + QStringLiteral(": ")
                                      : QString();
    if (projectionRefused) {
        AbortConversion(QStringLiteral(
            "Прерван процесс конвертирования: Не поддерживается тип проекции метрической информации!"));
        return -11;
    }
    if (!fileSxf) {
        AbortConversion(kReadError);
        return -2;
    }
    sizeSxf = fileSxf->size();
    const qint64 firstRecord = qint64(lenPasport) + qint64(lenDescriptor);

    // A record head at `pos` with its lengths checked: -10 (aborted) for lengths that
    // contradict each other, -2 (aborted) for a head or a record the file does not
    // hold whole, as a record cut short by the end of the file.
    auto readHead = [&](qint64 pos, TSxfRecordHeader& head) -> int {
        unsigned char h[TSxfRecordHeader::kSize];
        if (!ReadSource(pos, h, sizeof h)) {
            AbortConversion(kReadError);
            return -2;
        }
        head.FromBytes(h);
        // The minimum record length is tested first, so the subtraction after it cannot go below
        // zero. A record that passes has a characteristics length of zero or more, which the
        // callers compute without testing again. It also has a length of at least one head, so a
        // loop that advances by it always moves forward.
        if (head.RecordLength < TSxfRecordHeader::kSize || head.MetricLength < 0 ||
            head.MetricLength > head.RecordLength - TSxfRecordHeader::kSize) {
            AbortConversion(kStructureError);
            return -10;
        }
        // A record that ends exactly at the file size is accepted. The sum is formed in 64 bits
        // because the position is a qint64.
        if (pos + head.RecordLength > sizeSxf) {
            AbortConversion(kReadError);
            return -2;
        }
        return 0;
    };

    // ---- 1. First pass: sizes and the frame record ----
    if (bar) {
        bar->SetRange(0, std::max(0, descriptor.RecordCount));
        bar->SetFormat(prefix + QStringLiteral("Подготовка... %p%"));
        bar->SetValue(1);
        bar->Show();
    }
    // ConvertRecord sets a bit in this array while objects are written, so it has to be empty
    // before the records of this file are converted.
    headOut.Reserved54 = {};
    maxMetricLen = maxSemLen = maxSemOutLen = 0;
    posRecord = firstRecord;
    qint64 framePos = -1;
    recordsFound = 0;
    // The pass stops at the descriptor's count or at the end of the file, whichever comes first.
    // Running out of file on a record boundary is not an error: recordsFound then simply stays
    // below the count.
    for (; recordsFound < descriptor.RecordCount && posRecord < sizeSxf; ++recordsFound) {
        if (bar) bar->SetValue(recordsFound + 1);
        TSxfRecordHeader head;
        if (const int r = readHead(posRecord, head); r < 0) return r;
        // A foreign identifier ends the conversion here, while the main loop passes over such a
        // record and goes on. The main loop can meet one among the records past the descriptor's
        // count, which this pass does not visit.
        if (head.Identifier != kSxfRecordIdent) {
            AbortConversion(kStructureError);
            return -10;
        }
        const int sem = head.RecordLength - head.MetricLength - TSxfRecordHeader::kSize;
        maxMetricLen = std::max(maxMetricLen, head.MetricLength);
        maxSemLen = std::max(maxSemLen, sem);
        // The 8 characters per sub-object leave room for the number list ConvertRecord appends to
        // an owner's characteristics: a number of up to seven digits and its comma fit in them.
        maxSemOutLen = std::max(maxSemOutLen, sem + 8 * int(head.SubObjectCount));
        // If several records carry the frame code, the last one found here supplies the outline.
        if (int32_t(head.Code) == pasport.FrameCode) framePos = posRecord;
        posRecord += head.RecordLength;
    }

    // ---- 2. Buffers ----
    // Records past the descriptor's count are converted too; every record is checked
    // against the buffers and they grow when one needs more.
    try {
        // The arrays are filled to full size because they are written through by index or pointer,
        // while the two strings are emptied and only reserved, since their length is part of their
        // content. Both ways drop what an earlier file left in them.
        metricRaw.assign(size_t(maxMetricLen) + 1024, 0);
        points.assign(size_t(maxMetricLen) * 4 + 64, 0.0);
        semSxf.clear();
        semSxf.reserve(size_t(maxSemLen) + 2048);
        semOut.clear();
        semOut.reserve(size_t(maxSemOutLen) + 1024);
        semRaw.assign(size_t(maxSemOutLen) + 1024, 0);
    } catch (const std::bad_alloc&) {
        AbortConversion(kMemoryError);
        return -4;
    }

    // ---- 3. Projection parameters by map kind ----
    metricFactor = InitDeviceScale();
    axialMeridian = pasport.AxialMeridian;
    parallel1 = pasport.Parallel1;
    parallel2 = pasport.Parallel2;
    // A failed preparation does not end the conversion. For map kind 1 it sends the sheet through
    // the general corner set-up further down, which a successfully prepared sheet of that kind
    // skips.
    bool prepared = true;
    const int projection = pasport.Projection;
    const bool device = !pasport.HasRealCoordinates();
    if (userMapKind == 9) {
        mapKind = 255;
    } else {
        switch (mapKind) {
            case 1:
                if (PrepareTopoSheet() != 0)
                    prepared = false;
                else if (device)
                    FrameTransformFromCorners();
                break;
            case 2:
                if (PrepareOverviewSheet() != 0) {
                    prepared = false;
                } else if (std::fabs(axialMeridian) < 1e-7 && std::fabs(parallel1) < 1e-7 &&
                           std::fabs(parallel2) < 1e-7) {
                    // Fallback parameters in degrees, chosen by the second character of the sheet
                    // code when the axial meridian and both parallels are practically zero. They
                    // are stored in radians: '3' gives 190 degrees, about 3.316, with parallels of
                    // 30 and 60. Where the last field is false, parallel2 keeps its value, and a
                    // character outside the table changes nothing.
                    struct Row {
                        char c;
                        double axial, p1, p2;
                        bool second;
                    };
                    static const Row rows[] = {{'1', 20, 30, 60, true},   {'2', 90, 30, 60, true},
                                               {'3', 190, 30, 60, true},  {'4', -100, 30, 60, true},
                                               {'5', -40, 30, 60, true},  {'6', 90, 60, 0, false},
                                               {'7', -90, -60, 0, false}, {'8', 0, 26.14, 0, false}};
                    for (const Row& r : rows) {
                        if (sheetCode[1] != r.c) continue;
                        axialMeridian = r.axial / kDegPerRad;
                        parallel1 = r.p1 / kDegPerRad;
                        if (r.second) parallel2 = r.p2 / kDegPerRad;
                    }
                }
                break;
            case 4:
            case 5:
                if (axialMeridian == 0.0 && (projection == 1 || projection == 17)) {
                    double axialDeg = 0.0;
                    if (pasport.GeoCorners[0] == 0.0 && pasport.GeoCorners[2] == 0.0) {
                        // Without geographic corners the zone is read from the millions of the two
                        // eastings. Values of 7400000 and 7600000 average to 7.5, which truncates
                        // to zone 7 and gives 6 * 7 - 3 = 39 degrees.
                        const double zone =
                            (pasport.RectCorners[1] + pasport.RectCorners[7]) / 2.0 / 1000000.0;
                        // Converting a non-finite or far too large double to int is undefined, so
                        // such a value is replaced by zone 0 before the cast.
                        const int z = std::isfinite(zone) && std::fabs(zone) < 1000.0 ? int(zone) : 0;
                        axialDeg = 6.0 * z - 3.0;
                    } else {
                        axialDeg = ZoneAxialMeridianDeg((pasport.GeoCorners[1] + pasport.GeoCorners[7]) /
                                                        2.0 * kDegPerRad);
                    }
                    axialMeridian = axialDeg / kDegPerRad;
                }
                // The scale decides between kinds 4 and 5 whichever of the two came in. The choice
                // matters below, where the two kinds derive their sheet code by different methods.
                mapKind = (scale == 10000 || scale == 25000) ? 4 : 5;
                break;
            case 6:
                if (PrepareChartSheet() != 0) prepared = false;
                break;
            default:
                mapKind = 255;
                break;
        }
    }
    if (projection > 2 || userMapKind == 9) axialMeridian = pasport.AxialMeridian;

    // ---- 4. Sheet corners and frame transform ----
    if (!(mapKind == 1 && prepared)) {
        // Corners are stored as pairs, x (north) before y (east) and latitude before longitude.
        // Ten values make five points: indices 8 and 9 wrap to 0 and 1, so the ring closes on its
        // first corner.
        nCorners = 4;
        frameRect.clear();
        frameGeo.clear();
        for (int i = 0; i < 10; ++i) {
            frameRect.push_back(pasport.RectCorners[i % 8]);
            frameGeo.push_back(pasport.GeoCorners[i % 8]);
        }
        // Zero latitudes in the first two corners are taken to mean that the passport has no
        // geographic corners. They are then computed from the rectangular ones for projections 1
        // and 17; other projections keep the passport's values.
        if (pasport.GeoCorners[0] == 0.0 && pasport.GeoCorners[2] == 0.0) {
            double axialDeg = axialMeridian * kDegPerRad;
            for (int i = 0; i < 4; ++i) {
                const double x = frameRect[size_t(2 * i)], y = frameRect[size_t(2 * i + 1)];
                double B = 0.0, L = 0.0;
                if (projection == 1) {
                    GaussToGeoKras(y - ZoneOffset(axialMeridian), x, B, L, axialMeridian);
                } else if (projection == 17) {
                    while (axialDeg > 360.0) axialDeg -= 360.0;
                    // The false easting carries the zone number in its millions. An axial meridian
                    // of 39 degrees gives (39 - 3) / 6 + 31 = 37 and so 37500000, and -177 degrees
                    // gives zone 1 and 1500000.
                    const double falseEasting =
                        double(int((axialDeg - 3.0) / 6.0 + 31.0)) * 1000000.0 + 500000.0;
                    // The result comes back in degrees and is turned into radians below, as the
                    // other branch delivers it. A failed conversion leaves the corner at zero
                    // instead of at a half-computed value.
                    if (UtmToGeoDeg(y, x, falseEasting, 0.0, axialDeg, 9, B, L) < 0) B = L = 0.0;
                    B /= kDegPerRad;
                    L /= kDegPerRad;
                } else {
                    continue;
                }
                frameGeo[size_t(2 * i)] = B;
                frameGeo[size_t(2 * i + 1)] = L;
            }
            // The closing point was copied before the corners were recomputed, so it has to be
            // copied again or the ring would end at the old zero corner.
            frameGeo[8] = frameGeo[0];
            frameGeo[9] = frameGeo[1];
        }
        if (device) {
            const double* r = pasport.RectCorners;
            const double* g = pasport.GeoCorners;
            if (r[0] != 0.0 && r[1] != 0.0 && r[6] != 0.0 && r[7] != 0.0) {
                // The rotation comes from the side between the first and the fourth corner. A side
                // going 30 north and 40 east has length 50, so the cosine is 0.8 and the sine 0.6.
                // Coinciding corners give no rotation instead of a division by zero.
                const double dx = r[6] - r[0], dy = r[7] - r[1];
                const double s = std::hypot(dx, dy);
                frameCos = s > 0.0 ? dy / s : 1.0;
                frameSin = s > 0.0 ? dx / s : 0.0;
                const int q = deviceResolution != 0 ? deviceOriginX / deviceResolution : 0;
                // The device origin is not the sheet corner, so the corner is shifted back along
                // the rotated axes. Without rotation this takes q * scale from the easting and 2 *
                // q * scale from the northing. A zero resolution makes q zero and leaves the
                // corner itself as the origin.
                frameX0 = r[1] - (frameCos - 2.0 * frameSin) * q * scale;
                frameY0 = r[0] - (2.0 * frameCos + frameSin) * q * scale;
                if (projection == 1 || projection == 17) frameX0 -= ZoneOffset(axialMeridian);
            } else if (g[0] != 0.0 && g[1] != 0.0 && g[6] != 0.0 && g[7] != 0.0 && axialMeridian != 0.0) {
                FrameOrigin(*this, g[0], g[1], g[6], g[7], scale, frameCos, frameSin, frameX0, frameY0,
                            axialMeridian);
            }
        }
        if (mapKind == 4) SheetCodeFromPoint();
        if (mapKind == 5) SheetCodeFromPoint2();
    }

    // ---- 5. Sheet frame outline ----
    framePoints.clear();
    // The outline comes from the frame record if the first pass found one, otherwise from the
    // passport corners. Either way the sheet transform must be ready by now, because device
    // coordinates are turned into plane ones with it.
    if (framePos >= 0) {
        if (const int r = readHead(framePos, recHead); r < 0) return r;
        const int sem = recHead.RecordLength - recHead.MetricLength - TSxfRecordHeader::kSize;
        semRaw.resize(std::max(semRaw.size(), size_t(sem)));
        if (!ReadSource(framePos + TSxfRecordHeader::kSize + recHead.MetricLength, semRaw.data(), sem)) {
            AbortConversion(kReadError);
            return -2;
        }
        lenSemSxf = sem;
        SemanticsToText(semRaw.data(), semSxf, lenSemSxf);
        // These members describe the bytes about to be placed in metricRaw. They are set before
        // NormalizeMetric and RawMetricValue are called, and ConvertRecord keeps the same order
        // for ordinary records.
        const TSxfMetricElement e = recHead.Element();
        metricType = e.type;
        metricElemSize = e.size;
        nPoints = recHead.PointCount;
        lenMetricRead = nPoints * recHead.PointBytes();
        // The outline is refused when it has more points than the frame may hold, so 128 pass and
        // 129 stop the conversion, or when its points would need more bytes than the record's
        // metric has.
        if (nPoints > kMaxFramePoints || lenMetricRead > recHead.MetricLength) {
            AbortConversion(kStructureError);
            return -10;
        }
        if (metricRaw.size() < size_t(lenMetricRead)) metricRaw.resize(size_t(lenMetricRead));
        if (!ReadSource(framePos + TSxfRecordHeader::kSize, metricRaw.data(), lenMetricRead)) {
            AbortConversion(kReadError);
            return -2;
        }
        if (NormalizeMetric() < 0) {
            AbortConversion(kStructureError);
            return -10;
        }
        // The order is minimum of the first coordinate, minimum of the second, then the two
        // maxima. Infinite starting values let the first point set all four; with no points they
        // would remain, so the bounds are zeroed in that case.
        boundsSxf[0] = boundsSxf[1] = HUGE_VAL;
        boundsSxf[2] = boundsSxf[3] = -HUGE_VAL;
        for (int i = 0; i < nPoints; ++i) {
            const double a = RawMetricValue(2 * i), b = RawMetricValue(2 * i + 1);
            boundsSxf[0] = std::min(boundsSxf[0], a);
            boundsSxf[1] = std::min(boundsSxf[1], b);
            boundsSxf[2] = std::max(boundsSxf[2], a);
            boundsSxf[3] = std::max(boundsSxf[3], b);
        }
        if (nPoints == 0) boundsSxf[0] = boundsSxf[1] = boundsSxf[2] = boundsSxf[3] = 0.0;
        if (!device) {
            for (int i = 0; i < 2 * nPoints; ++i) framePoints.push_back(RawMetricValue(i));
        } else {
            if (DeviceToPlane() < 0) {
                AbortConversion(kStructureError);
                return -10;
            }
            for (int i = 0; i < 2 * nPoints; ++i) framePoints.push_back(points[size_t(i)]);
        }
        nFramePoints = nPoints;
    } else {
        const int32_t* d = pasport.DeviceCorners;
        // This is a warning and not a failure: the passport names a frame, but neither a frame
        // record nor these device corners exist. The conversion goes on with the corners chosen
        // below.
        if (pasport.FrameKind != 0 && pasport.FrameKind != 255 && d[3] == 0 && d[4] == 0 && d[5] == 0 &&
            d[6] == 0)
            ShowWarning(QStringLiteral("Внимание!"),
                        QStringLiteral("Несоответствие паспортных данных\n отсутствует рамка карты!"));
        double raw[8];
        if (device) {
            for (int i = 0; i < 8; ++i) raw[i] = d[i];
        } else if (pasport.PlanUnit == 65) {
            std::copy(pasport.GeoCorners, pasport.GeoCorners + 8, raw);
        } else {
            std::copy(pasport.RectCorners, pasport.RectCorners + 8, raw);
        }
        // The bounds are those of the raw values the records carry.
        boundsSxf[0] = std::min(raw[0], raw[6]);
        boundsSxf[1] = std::min(raw[1], raw[3]);
        boundsSxf[2] = std::max(raw[2], raw[4]);
        boundsSxf[3] = std::max(raw[5], raw[7]);
        double dx0 = 0.0, dy0 = 0.0;
        DeviceOffset(dx0, dy0);
        // Five rounds over four corners: the modulo brings the last round back to the first
        // corner. The closing point is stored in framePoints, but nFramePoints counts the four
        // corners.
        for (int i = 0; i < 5; ++i) {
            const double a = raw[(2 * i) % 8], b = raw[(2 * i + 1) % 8];
            if (device) {
                // The outline in the units the device points are compared in: the same
                // rotation and scaling DeviceToPlane gives every point of the records.
                const double da = a - dx0, db = b - dy0;
                framePoints.push_back((db * frameCos + da * frameSin) * metricFactor + deviceOriginX);
                framePoints.push_back((da * frameCos - db * frameSin) * metricFactor + deviceOriginY);
            } else if (pasport.PlanUnit != 65 && (projection == 1 || projection == 17)) {
                // Rectangular corners hold north before east. For these two projections the pair
                // is swapped so that the outline has east first, as the device branch above also
                // produces it.
                framePoints.push_back(b);
                framePoints.push_back(a);
            } else {
                framePoints.push_back(a);
                framePoints.push_back(b);
            }
        }
        nFramePoints = 4;
    }
    BuildFrameEdges();

    // ---- 6. Main loop ----
    posRecord = firstRecord;
    {
        TSxfRecordHeader first;
        if (posRecord < sizeSxf) {
            if (const int r = readHead(posRecord, first); r < 0) return r;
            // A leading record with neither a code nor an own number is skipped and yields no
            // object. The test applies to the first record alone.
            if (first.Code == 0 && first.OwnNumber == 0) posRecord += first.RecordLength;
        }
    }
    if (bar) {
        bar->SetWaitCursor();
        bar->SetRange(0, std::max(0, descriptor.RecordCount));
        bar->SetFormat(prefix + QStringLiteral("Конвертация... %p%"));
        bar->SetValue(1);
    }
    sizeMOut = lenMOut = 0;
    sizeHOut = lenSemOut = 0;
    // A fresh record restarts the object numbering for this file. ConvertRecord raises the number
    // before it writes, so between records recOut.Number is the number of the last object.
    recOut = TF20SObjRec();
    mainPass = 1;
    linkMode = 0;
    nLabelRefs = 0;
    labelRefs.clear();
    labelPos.clear();
    refKey.fill('\0');
    frameObjNumber = 0;
    int step = 0;

    // With mainPass at 1 the loop follows file order. An object with linked labels switches it to
    // 0, and the loop then jumps from label to label before it returns. For object A with labels
    // L1 and L2 the order is A, L1, L2, then the record after A. Each jump removes one entry from
    // the lists, so the detour ends.
    while (posRecord < sizeSxf) {
        textScale = 1.3;
        if (bar) bar->SetValue(++step);
        if (const int r = readHead(posRecord, recHead); r < 0) return r;
        const qint64 recordLength = recHead.RecordLength;
        lenSemSxf = recHead.RecordLength - recHead.MetricLength - TSxfRecordHeader::kSize;
        if (semRaw.size() < size_t(lenSemSxf)) semRaw.resize(size_t(lenSemSxf));
        if (!ReadSource(posRecord + TSxfRecordHeader::kSize + recHead.MetricLength, semRaw.data(),
                        lenSemSxf)) {
            AbortConversion(kReadError);
            return -2;
        }
        SemanticsToText(semRaw.data(), semSxf, lenSemSxf);
        const int loc = recHead.Localisation();
        const bool labelRecord = loc == 3 || loc == 5;

        // Label links: an object that links labels by 218 takes them right after it.
        if (mainPass == 1) {
            if (recHead.Identifier == kSxfRecordIdent && recHead.HasSemantics()) {
                linkMode = 0;
                if (labelRecord) {
                    // A label carrying 218 is passed over in file order, because it is converted
                    // when the object that links it is reached. The identifier is changed in the
                    // head held in memory, which makes the test below skip the record.
                    if (FindSemCode(std::string_view(semSxf.data(), size_t(lenSemSxf)), "218:") >= 0)
                        recHead.Identifier = uint32_t(-1);
                } else {
                    // The object is not yet converted, so its number is predicted: ConvertRecord
                    // adds one to the last number. The labels that follow use this value to point
                    // back to their object.
                    refObjNumber = recOut.Number + 1;
                    labelRefs.clear();
                    labelPos.clear();
                    nLabelRefs = 0;
                    CollectLabelRefs();
                    if (nLabelRefs > 0) {
                        CheckLabelLinks();
                        if (!fileSxf) return -2;  // aborted on a read error
                        // The count is tested a second time because the link check can leave no
                        // usable label. The loop then stays in file order and the object is
                        // converted without links.
                        if (nLabelRefs > 0) {
                            linkMode = 1;
                            mainPass = 0;
                            resumePos = posRecord + recordLength;
                        }
                    }
                }
            } else if (!recHead.HasSemantics()) {
                linkMode = 0;
            }
        }

        if (recHead.Identifier == kSxfRecordIdent) {
            // A record is marked before it is converted, with one exception: a label reached
            // through an object's link is left unmarked.
            if (!(labelRecord && linkMode)) {
                if (!MarkRecordDead(posRecord)) {
                    AbortConversion(kReadError);
                    return -2;
                }
            }
            if (const int r = ConvertRecord(); r != 0) return r;
        }

        // Next record.
        if (mainPass == 1) {
            posRecord += recordLength;
        } else if (nLabelRefs > 0 && !labelRefs.empty()) {
            // Positions and references are parallel lists, so both lose their front entry
            // together. The count is refreshed from the list and reaches zero as the loop moves to
            // the last label.
            posRecord = labelPos[0];
            labelRefs.pop_front();
            labelPos.pop_front();
            nLabelRefs = int(labelRefs.size());
        } else {
            posRecord = resumePos;
            mainPass = 1;
            linkMode = 0;  // a dead record after the object must not bring the loop back here
            nLabelRefs = 0;
            refKey.fill('\0');
        }
    }

    // ---- 7. Closing ----
    if (frameObjNumber == 0) {
        recOut.Number += 1;
        codeF20S = QStringLiteral("14000000");
        semOut.clear();
        if (MakeFrameObject() == 0) {
            if (WriteObject() != 0) return -3;
        } else {
            recOut.Number -= 1;
        }
    }
    // Sheet code '8' of map kind 2 needs its own condition: its tabulated axial meridian is 0, and
    // the plain test for a non-zero value would leave the object out.
    if ((projection != 1 && axialMeridian != 0.0) || (mapKind == 2 && sheetCode[1] == '8'))
        if (WriteParameterObject(QStringLiteral("15100000"), axialMeridian) != 0) return -3;
    if (projection != 1 && parallel1 != 0.0)
        if (WriteParameterObject(QStringLiteral("15200000"), parallel1) != 0) return -3;
    if (projection != 1 && parallel2 != 0.0)
        if (WriteParameterObject(QStringLiteral("15300000"), parallel2) != 0) return -3;
    // The header is written after the last object because the records change headOut while they
    // are converted.
    if (WriteHeader() != 0 || WritePasport() != 0) return -3;
    // What the buffers still hold goes to the disk before the set is called formed.
    for (QFile* f : {fileS.get(), fileH.get(), fileM.get(), fileP.get()}) {
        if (f != nullptr && f->isOpen() && !FlushFile(f)) {
            NoteFailure(FinalNameOf(f), f->errorString());
            AbortConversion(kWriteError);
            return -3;
        }
    }

    if (bar) {
        bar->Hide();
        bar->RestoreCursor();
    }
    // A file that ends on a record boundary before the records its descriptor counts
    // converts what it holds; the protocol says how much that was.
    if (const QString shortfall = ShortfallLine(); !shortfall.isEmpty()) {
        WriteProtocolLine(QString());
        WriteProtocolLine(shortfall);
    }
    WriteProtocolSuccessTail(recOut.Number);
    // The outputs are committed after everything has been written and flushed. The work files are
    // closed after that, and nameSxf takes the output path once the commit has succeeded.
    if (CommitOutputs() != 0) {
        AbortConversion(QString());
        return -3;
    }
    CloseWorkFiles();
    nameSxf = pathOut;
    return 0;
}

// Turns the record in recHead into one output object plus one for each separate sub-object. It
// relies on ConvertFile having set posRecord, the characteristics text and its length, and the
// link state. It returns 0 or a negative code that ends the whole conversion. Link fields are
// filled after SetRecordDefaults and before WriteObject, so that the defaults do not replace them.
int QKonvSXF_F20M::ConvertRecord() {
    const int loc = recHead.Localisation();
    const bool labelRecord = loc == 3 || loc == 5;
    recOut.Number += 1;
    recOut.Pad13[1] = 0;
    recOut.ColourIndex = 0;
    codeSxf.clear();
    keySxf.clear();
    codeF20S.clear();

    // Localisation.
    const int pointCount = recHead.PointCount;
    const uint32_t code = recHead.Code;
    locSxf = 0;
    kindF20S = 0;
    // Two values are chosen: locSxf goes into the lookup key and kindF20S into the output record.
    // A few records change class by point count; localisation 4 with three or more points, for
    // instance, is treated like localisation 0.
    switch (loc) {
        case 0:
            locSxf = '0';
            kindF20S = '2';
            break;
        case 1:
            locSxf = '1';
            kindF20S = '3';
            break;
        case 2:
            locSxf = '2';
            kindF20S = '1';
            break;
        case 3:
            locSxf = '3';
            kindF20S = recHead.SubObjectCount == 0 ? '4' : '5';
            break;
        case 4:
            if (pointCount <= 2) {
                locSxf = '4';
                kindF20S = 'U';
            } else {
                locSxf = '0';
                kindF20S = '2';
            }
            break;
        case 5:
            locSxf = '5';
            kindF20S = '7';
            break;
        default:
            if (pointCount == 1) {
                locSxf = '2';
                kindF20S = '1';
            } else if (pointCount == 2) {
                locSxf = '0';
                kindF20S = '2';
            }
            // The code range overrides the choice by point count. Code 21200000 with a single
            // point is first given '2' and '1' and then ends as '0' and '2'.
            if (code >= 21100000 && code <= 21400000) {
                locSxf = '0';
                kindF20S = '2';
            }
            break;
    }

    const bool frame = int32_t(code) == pasport.FrameCode;
    codeResult = 0;
    semTable.clear();
    if (frame) {
        frameObjNumber = recOut.Number;
        codeSxf = codeF20S = QStringLiteral("14000000");
        kindF20S = '2';
    } else {
        codeSxf = QString::number(code);
        // The lookup key joins code and localisation, such as "21200000*0". When no localisation
        // was found a space stands in, so that no zero character gets into the key.
        keySxf = codeSxf + QLatin1Char('*') + QLatin1Char(locSxf ? locSxf : ' ');
        codeResult = FindObjectCode();
        if (codeResult == -1)
            WriteObjectRemark(QStringLiteral("не найдена запись для <КЛК*ХЛ>"));
        else if (codeResult == -2)
            WriteObjectRemark(QStringLiteral("нет соответствия для <КЛК*ХЛ>"));
        // A failed lookup is only remarked on: the object is still written, under its source code.
        // A label without a link is kept in the same way.
        if (codeResult < 0) codeF20S = codeSxf;
        if (labelRecord && !linkMode) {
            WriteObjectRemark(QStringLiteral("подпись не имеет ссылки на объект"));
            if (codeF20S.isEmpty()) codeF20S = codeSxf;
        }
    }
    specialKind = int16_t(SpecialCodeKind());
    recOut.Code = TF20SObjRec::CodeToNumber(codeF20S.toStdString());
    recOut.Kind = kindF20S;

    // Characteristics.
    if (lenSemSxf != 0 && !frame) {
        if (ConvertCharacteristics() < 0) return -2;
        if (codeResult == 0 && !semTable.empty()) {
            // lenSemOut is the length in use and the string may be longer, so it is cut to that
            // length before the table's characteristics are appended. Otherwise they would land
            // behind leftover text.
            semOut.resize(std::min(semOut.size(), size_t(std::max(0, lenSemOut))));
            semOut += semTable;
            lenSemOut = int(semOut.size());
        }
        if (labelRecord) {
            if (const auto v = GetSemCodeValue(semOut, "214:")) {
                bool ok = false;
                const double value =
                    QString::fromLatin1(v->c_str()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                // A value of 4 gives (4 - 1) * 0.1 + 1 = 1.3, the same as the default the main
                // loop sets for each record. "2,5" is read with its comma as a decimal point and
                // gives 1.15. Text that is not a number leaves the default.
                if (ok) textScale = (value - 1.0) * 0.1 + 1.0;
            }
        }
    } else {
        value220 = 0;  // a record without characteristics never keeps the previous one's
        semOut.clear();
        lenSemOut = 0;
        if (frame) {
            // The frame's own characteristics are not converted; its text is built from the sheet
            // corners. The count is in values, so four corners make 8.
            lenSemOut = FormatFrameCorners(*this, frameGeo.data(), frameRect.data(), 2 * nCorners, semOut);
        } else if (codeResult == 0 && !semTable.empty()) {
            semOut = semTable;
            lenSemOut = int(semOut.size());
        }
    }
    semTable.clear();

    // Metric of the main contour.
    lenMOut = 0;
    nSubObjects = 0;
    firstSubNumber = 0;
    nPoints = 0;
    // An object without metric is still written, with zero bounds and end points so that nothing
    // of the previous object shows in it.
    if (recHead.MetricLength == 0) {
        for (double& b : recOut.Bounds) b = 0.0;
        recOut.FirstPoint[0] = recOut.FirstPoint[1] = recOut.LastPoint[0] = recOut.LastPoint[1] = 0.0;
    } else {
        nPoints = pointCount;
        const TSxfMetricElement e = recHead.Element();
        metricType = e.type;
        metricElemSize = e.size;
        const bool subs = recHead.SubObjectCount > 0;
        // With nothing stored behind the main contour the whole metric is read. Otherwise the
        // point count limits it and the rest is left for later: 10 points of 8 bytes in a metric
        // of 200 bytes take 80 and leave 120 for the sub-objects.
        if (!subs && !recHead.HasExtraMetric() && !recHead.HasTextInMetric()) {
            lenMetricRead = recHead.MetricLength;
        } else {
            lenMetricRead = nPoints * recHead.PointBytes();
            if (lenMetricRead > recHead.MetricLength) {
                WriteObjectRemark(
                    QStringLiteral("число точек объекта (%1) больше, чем содержит его метрика (%2 байт)")
                        .arg(nPoints)
                        .arg(recHead.MetricLength));
                AbortConversion(kStructureError);
                return -10;
            }
            if (subs) {
                firstSubNumber = recOut.Number + 1;
                lenSubMetric = recHead.MetricLength - lenMetricRead;
                nSubObjects = recHead.SubObjectCount;
            }
        }
        if (metricRaw.size() < size_t(lenMetricRead) + 1024) metricRaw.resize(size_t(lenMetricRead) + 1024);
        if (points.size() < size_t(2 * nPoints + 64)) points.resize(size_t(2 * nPoints + 64));
        if (!ReadSource(posRecord + TSxfRecordHeader::kSize, metricRaw.data(), lenMetricRead)) {
            AbortConversion(kReadError);
            return -2;
        }
        if (NormalizeMetric() < 0) {
            AbortConversion(kStructureError);
            return -10;
        }
        // This is the first byte after the part just read, so it has to be set after lenMetricRead
        // is final.
        posMetric = posRecord + TSxfRecordHeader::kSize + lenMetricRead;
        int r = 0;
        if (loc == 3) {
            r = ConvertLabelMetric(formatSxf);
        } else if (loc == 5) {
            if (lenMetricRead >= 4 &&
                bytecodec::GetU16(metricRaw.data()) == bytecodec::GetU16(metricRaw.data() + 2))
                nPoints = 1;
            r = ConvertTemplateLabel(formatSxf);
        } else {
            r = ConvertObjectMetric();
        }
        // These two codes come with the abort already done, so a second one would be wrong. Any
        // other negative result is reported here as a structure error, and a result of zero or
        // more is the length of the output metric.
        if (r == -2 || r == -11) return r;  // aborted already
        if (r < 0) {
            AbortConversion(kStructureError);
            return -10;
        }
        if (labelRecord) {
            // A label is written as one object. Clearing the counts after its metric is converted
            // keeps the sub-object loop below from running for it.
            recHead.SubObjectCount = 0;
            nSubObjects = 0;
            firstSubNumber = 0;
        }
        lenMOut = r;

        if (recOut.Code == 42200000 && nPoints >= 2) {
            // For this code the second point is turned by -45 degrees about the first, and 0.5 is
            // added to both coordinates. From (0, 0) and (100, 0) it moves to about (71.21,
            // -70.21). LastPoint is updated as well, so that the record agrees with its metric.
            const double a = M_PI * -0.25, c = std::cos(a), s = std::sin(a);
            const double x1 = points[0], y1 = points[1], x2 = points[2], y2 = points[3];
            points[2] = x1 + (x2 - x1) * c - (y2 - y1) * s + 0.5;
            points[3] = y1 + (y2 - y1) * c + (x2 - x1) * s + 0.5;
            recOut.LastPoint[0] = points[2];
            recOut.LastPoint[1] = points[3];
        }
    }

    // The record.
    recOut.Kind = kindF20S;
    SetRecordDefaults();
    MarkPlaneDigit();
    SetClassDigit();
    // Object and labels refer to each other by number. If object 12 has two labels and no
    // sub-objects, it points to 13, where its first label will be written, and adds 2 to Extra.
    // Labels with codes from 91000000 to 93000000 point back to 12.
    if (linkMode) {
        if (labelRecord) {
            if (recOut.Code >= 91000000 && recOut.Code <= 93000000) {
                recOut.LinkNumber = refObjNumber;
                recOut.LinkStatus = '0';
                recOut.LinkFlags = 0;
                recOut.Extra = 0;
            }
        } else {
            recOut.LinkNumber = recOut.Number + 1;
            recOut.LinkStatus = '1';
            recOut.LinkFlags = uint8_t(recOut.LinkFlags + 1);
            recOut.Extra = int16_t(recOut.Extra + nLabelRefs);
        }
    }
    // Sub-objects take the numbers right after their owner, so the list can be written before they
    // exist: owner 57 with three parts gets "91:58,59,60/". The last comma becomes the closing
    // slash. Flags and Extra are added to, not replaced, so label links set just above stay
    // counted.
    if (loc == 1 && nSubObjects > 0) {
        recOut.LinkNumber = firstSubNumber;
        recOut.LinkFlags = uint8_t(recOut.LinkFlags + 8);
        recOut.LinkStatus = '1';
        recOut.Extra = int16_t(recOut.Extra + nSubObjects);
        semOut.resize(std::min(semOut.size(), size_t(std::max(0, lenSemOut))));
        semOut += "91:";
        for (int i = 1; i <= nSubObjects; ++i) semOut += std::to_string(recOut.Number + i) + ",";
        semOut.back() = '/';
        lenSemOut = int(semOut.size());
    }
    if (WriteObject() != 0) return -3;
    if (recOut.Extra != 0) headOut.Reserved54[1] = char(uint8_t(headOut.Reserved54[1]) | 0x04);

    // Subobjects.
    if (nSubObjects > 0) {
        // Parts of a localisation 0 object keep the owner's characteristics. Parts of a
        // localisation 1 object get a reference to the owner instead, such as "91:57/", and for
        // other localisations the text is dropped.
        if (loc != 0) lenSemOut = 0;
        ownerNumber = recOut.Number;
        if (loc == 1) {
            semOut = "91:" + std::to_string(ownerNumber) + "/";
            lenSemOut = int(semOut.size());
        }
        // recOut is reused for the parts, so the owner's code and kind are copied before the loop
        // and put back after SetRecordDefaults.
        const uint32_t ownerCode = recOut.Code;
        const char ownerKind = recOut.Kind;
        const QString keptSem = QString();
        for (int s = 0; s < nSubObjects; ++s) {
            recOut.Number += 1;
            if (const int r = ReadSubobjectMetric(); r < 0) {
                // Only -10 still needs its message here; other negative results are passed on as
                // they are.
                if (r == -10) AbortConversion(kStructureError);
                return r;
            }
            // TransformMetric works on the shared point count, so the part's count replaces the
            // owner's. A negative count is treated as zero when the buffer is sized.
            nPoints = subPoints;
            if (points.size() < size_t(2 * std::max(0, nPoints) + 64))
                points.resize(size_t(2 * std::max(0, nPoints) + 64));
            const int r = TransformMetric();
            if (r == -11) return r;
            if (r < 0) {
                AbortConversion(kStructureError);
                return -10;
            }
            lenMOut = r;
            SetRecordDefaults();
            if (loc == 1) {
                recOut.Code = ownerCode;
                recOut.Kind = 'W';
                recOut.Pad13[1] = '1';
                recOut.Pad13[2] = 0;
                recOut.LinkNumber = ownerNumber;
                recOut.LinkStatus = '0';
                recOut.LinkFlags = 0x10;
                recOut.Extra = 0;
            } else if (loc == 0) {
                recOut.Code = ownerCode;
                recOut.Kind = ownerKind;
                // A part whose last point equals its first in both coordinates is flagged as
                // closed. The comparison is exact, with no tolerance.
                if (recOut.FirstPoint[0] == recOut.LastPoint[0] &&
                    recOut.FirstPoint[1] == recOut.LastPoint[1])
                    recOut.Pad13[1] = '1';
            }
            if (WriteObject() != 0) return -3;
        }
    }
    return 0;
}
