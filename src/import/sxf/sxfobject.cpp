// One object of the SXF converter: its main-contour metric with the sheet-frame
// contact, the extra objects carrying projection parameters, the labels it links by
// characteristic 218, and its characteristics through the characteristic table.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"

namespace {

const QString kReadSourceError =
    QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
const QString kReadOutputError =
    QStringLiteral("Прерван процесс конвертирования: Ошибка чтения выходного файла!");
const QString kWriteError = QStringLiteral("Прерван процесс конвертирования: Ошибка записи выходного файла!");

// Succeeds only when the whole block of n bytes arrives; a null or closed file, a negative
// position and a short read give false.
bool ReadAt(QFile* f, qint64 pos, void* data, qint64 n) {
    return f && f->isOpen() && pos >= 0 && f->seek(pos) && f->read(static_cast<char*>(data), n) == n;
}

// Distance of (x, y) to an edge line; an edge of no length is never near.
double EdgeDistance(const TFrameEdge& e, double x, double y) {
    const double n = std::sqrt(e.a * e.a + e.b * e.b);
    // The negated comparison refuses a NaN length as well, and HUGE_VAL then fails the "< w" tests
    // in CheckFrameContact.
    if (!(n > 0.0)) return HUGE_VAL;
    return std::fabs(e.a * x + e.b * y + e.c) / n;
}

// A characteristic-19 angle written with signs (degrees 0xB0, minutes ', seconds ")
// rewritten with the letters Г, М, С (Windows-1251).
std::string AngleWithLetters(const std::string& value) {
    // A value without the degree sign passes unchanged. Example: 45°7'3" splits into 45, 7 and 3
    // and becomes 45Г07М03С0.
    const size_t deg = value.find('\xB0');
    if (deg == std::string::npos) return value;
    // Pads a one-digit part with a zero; an empty part stays empty, and the degrees are not
    // padded.
    auto two = [](std::string t) { return t.size() == 1 ? "0" + t : t; };
    std::string out = value.substr(0, deg) + "\xC3";
    const std::string rest = value.substr(deg + 1);
    const size_t min = rest.find('\'');
    // Without a minute sign, whatever follows the degree sign is dropped: 45° gives 45Г00М00С0.
    if (min == std::string::npos)
        return out +
               "00\xCC"
               "00\xD1"
               "0";
    out += two(rest.substr(0, min)) + "\xCC";
    const std::string rest2 = rest.substr(min + 1);
    const size_t sec = rest2.find('"');
    if (sec == std::string::npos)
        return out +
               "00\xD1"
               "0";
    const std::string tail = rest2.substr(sec + 1);
    return out + two(rest2.substr(0, sec)) + "\xD1" + (tail.empty() ? std::string("0") : tail);
}

// Turns the value of characteristic 94 into a colour index; an unlisted value gives 0. The label
// defaults in ConvertCharacteristics pair the same values and indexes (201 with 5, 711 with 13),
// so the two must change together.
uint8_t ColourOfValue(long long v) {
    switch (v) {
        case 111:
            return 8;
        case 151:
            return 15;
        case 201:
            return 5;
        case 301:
            return 1;
        case 401:
            return 3;
        case 501:
            return 6;
        case 611:
            return 14;
        case 701:
            return 4;
        case 711:
            return 13;
        case 801:
            return 5;
        case 901:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// ---- Metric and frame contact ----

int QKonvSXF_F20M::ConvertObjectMetric() {
    // Returns the metric length in bytes, or the negative code of a failed conversion step. Both
    // coordinate paths leave their result in points and nPoints, which are then reshaped before
    // the record takes its end points from them.
    objOutsideSheet = 0;
    lenLabelText = 0;
    int outside = 0;
    if (pasport.HasRealCoordinates()) {
        // recOut is reused from object to object and the frame test is not run on this path, so
        // the contact bits of an earlier record would otherwise stay.
        recOut.Pad13[2] = 0;
        const int r = TransformMetric();
        if (r < 0) return r;
    } else {
        outside = DeviceToPlane();
        if (outside < 0) return outside;
        // The frame test has to stand here, after DeviceToPlane and before DeviceUnitsToOutput
        // changes the units again. It takes a count of coordinates, not of points, hence the
        // factor 2.
        CheckFrameContact(2 * nPoints);
        const int r = DeviceUnitsToOutput();
        if (r < 0) return r;
        FillExtentAndEnds();
    }

    // Reshaping by the key's special kind; a closing point may need one more place.
    if (points.size() < size_t(2 * nPoints + 2)) points.resize(size_t(2 * nPoints + 2), 0.0);
    if (nPoints > 0) {
        const size_t last = size_t(2 * (nPoints - 1));
        // Kind 1 repeats the first point at the end, so 3 points become 4. Kind 2 leaves two
        // points, both equal to the first; kinds 3 and 4 leave one, the former second or the
        // first. Even for a single source point the resize above provides places 2 and 3.
        switch (specialKind) {
            case 1:
                points[size_t(2 * nPoints)] = points[0];
                points[size_t(2 * nPoints + 1)] = points[1];
                ++nPoints;
                break;
            case 2:
                points[2] = points[0];
                points[3] = points[1];
                nPoints = 2;
                break;
            case 3:
                if (nPoints >= 2) {
                    points[0] = points[2];
                    points[1] = points[3];
                }
                nPoints = 1;
                break;
            case 4:
                nPoints = 1;
                break;
            case 5:
                if (nPoints >= 2) {
                    points[2] = points[last];
                    points[3] = points[last + 1];
                }
                break;
            default:
                break;
        }
        recOut.FirstPoint[0] = points[0];
        recOut.FirstPoint[1] = points[1];
        // For kind '1' the last point repeats the first; other kinds read it from the end of the
        // reshaped contour, so nPoints must be final here.
        const size_t end = kindF20S == '1' ? 0 : size_t(2 * (nPoints - 1));
        recOut.LastPoint[0] = points[end];
        recOut.LastPoint[1] = points[end + 1];
        // The value 1, not the character '1', hands the closed state to SetRecordDefaults, which
        // replaces it by a character. The ends are compared exactly, without a tolerance.
        if ((kindF20S == '2' || kindF20S == '3') && recOut.FirstPoint[0] == recOut.LastPoint[0] &&
            recOut.FirstPoint[1] == recOut.LastPoint[1])
            recOut.Pad13[1] = 1;
    }

    if (outside > 0) WriteObjectRemark(QStringLiteral("метрика исходного объекта выходит за пределы листа"));
    // The flag makes WriteObject store number 0 in the record. With real coordinates outside stays
    // 0, so there it is raised only for an object without points.
    if (outside == nPoints && (pasport.HasRealCoordinates() ? nPoints == 0 : true)) objOutsideSheet = 1;
    return nPoints * 16;
}

// Stores side i, from point i to point i + 1, as a line a*x + b*y + c = 0 with (a, b) of length 1.
// For the side (2, 0) to (2, 10), s is 10 and a = 1, b = 0, c = -2, so the point (5, 4) lies |5 -
// 2| = 3 away.
void QKonvSXF_F20M::BuildFrameEdges() {
    frameEdges.clear();
    const int n = std::min<int>(nFramePoints, int(framePoints.size() / 2));
    for (int i = 0; i < n; ++i) {
        // The last edge closes the outline to its first point.
        const int j = (i + 1) % n;
        const double x1 = framePoints[size_t(2 * i)], y1 = framePoints[size_t(2 * i + 1)];
        const double x2 = framePoints[size_t(2 * j)], y2 = framePoints[size_t(2 * j + 1)];
        const double s = std::hypot(x2 - x1, y2 - y1);
        TFrameEdge e;
        // Two equal points still produce an entry, which keeps edge numbers in step with point
        // numbers; the test avoids a division by zero.
        if (s > 0.0) {
            e.a = (y2 - y1) / s;
            e.b = (x1 - x2) / s;
            e.c = (y1 * x2 - x1 * y2) / s;
        }
        // When the container is full the list stays shorter than the frame, and CheckFrameContact
        // then gives up at its size comparison.
        if (!frameEdges.push_back(e)) break;
    }
}

// Records in Pad13[2] the touched sides (0x01 to 0x08) and corners (0x10 to 0x80). With h = n / 2
// the outline is expected as edge 0, a chain 1 to h - 1 with x rising, edge h, and a chain back
// with x falling; for four points these are edges 0, 1, 2 and 3. The return value is 0 on each
// path, so it tells nothing about contact.
int QKonvSXF_F20M::CheckFrameContact(int count) {
    recOut.Pad13[2] = 0;
    const int n = std::min<int>(nFramePoints, int(framePoints.size() / 2));
    if (n < 3) return 0;
    // Edges are kept between objects and rebuilt when their number differs from that of the
    // points. If framePoints change but their count does not, BuildFrameEdges has to be called
    // explicitly.
    if (int(frameEdges.size()) != n) BuildFrameEdges();
    if (int(frameEdges.size()) != n) return 0;
    const int h = n / 2;
    // The tolerance grows with the device resolution: 20000 gives w = 10.
    const double w = double(pasport.DeviceResolution) * 0.0005;
    const int pointsHere = std::min(count / 2, int(points.size() / 2));
    if (pointsHere <= 0) return 0;

    std::vector<int> tested;
    const char kind = kindF20S;
    // Kind '3' is tested at each point, kinds '2', 'U' and 'u' at the two ends; other kinds leave
    // with the field at 0.
    if (kind == '3') {
        for (int i = 0; i < pointsHere; ++i) tested.push_back(i);
    } else if (kind == '2' || kind == 'U' || kind == 'u') {
        tested.push_back(0);
        if (pointsHere > 1) tested.push_back(pointsHere - 1);
    } else {
        return 0;
    }

    // Index n wraps to point 0, which the last edge needs for its far end.
    auto fx = [&](int k) { return framePoints[size_t(2 * (k % n))]; };
    auto cornerNear = [&](int k, double x, double y) {
        return std::hypot(x - framePoints[size_t(2 * (k % n))], y - framePoints[size_t(2 * (k % n) + 1)]) < w;
    };
    int bits = 0;
    int nearCount = 0;
    for (int i : tested) {
        const double x = points[size_t(2 * i)], y = points[size_t(2 * i + 1)];
        int p = 0;
        bool nearEdge = false;
        // The first side that is near wins, so one point yields at most one side bit.
        if (EdgeDistance(frameEdges[0], x, y) < w) {
            p = 0x01;
            nearEdge = true;
        } else if (EdgeDistance(frameEdges[size_t(h)], x, y) < w) {
            p = 0x04;
            nearEdge = true;
        } else {
            for (int k = 1; k <= h - 1; ++k) {
                // EdgeDistance measures to the endless line, so the x range must first pick the
                // edge beside the point; otherwise the extension of a remote edge could count as
                // near. The half-open range gives a shared vertex to one edge.
                if (fx(k) <= x && x < fx(k + 1)) {
                    if (EdgeDistance(frameEdges[size_t(k)], x, y) < w) {
                        p = 0x02;
                        nearEdge = true;
                    }
                    break;
                }
            }
            if ((p & 0x02) == 0) {
                for (int k = h + 1; k <= n - 1; ++k) {
                    // This chain runs back with falling x, so the comparisons are mirrored.
                    if (fx(k) >= x && x > fx(k + 1)) {
                        if (EdgeDistance(frameEdges[size_t(k)], x, y) < w) {
                            p = 0x08;
                            nearEdge = true;
                        }
                        break;
                    }
                }
            }
        }
        // A corner replaces the side bit of the point instead of joining it. nearEdge keeps its
        // value, so a point near a side still counts in nearCount.
        if (cornerNear(0, x, y)) p = 0x10;
        if (cornerNear(1, x, y)) p = 0x20;
        if (cornerNear(h, x, y)) p = 0x40;
        if (cornerNear(h + 1, x, y)) p = 0x80;
        bits |= p;
        if (nearEdge) ++nearCount;
    }
    if (kind == '3') {
        // Because corners displaced side bits, two adjoining corners bring back the side between
        // them: corners 0 and 1 give 0x30, which becomes 0x31.
        if ((bits & 0x10) && (bits & 0x20)) bits |= 0x01;
        if ((bits & 0x20) && (bits & 0x40)) bits |= 0x02;
        if ((bits & 0x40) && (bits & 0x80)) bits |= 0x04;
        if ((bits & 0x80) && (bits & 0x10)) bits |= 0x08;
        // For kind '3' fewer than two points near an edge do not count as contact, and the corner
        // bits go too.
        if (nearCount < 2) bits = 0;
    }
    const size_t last = size_t(2 * (pointsHere - 1));
    // A closed line is only reported; its bits stay in the record.
    if (kind != '3' && bits != 0 && points[0] == points[last] && points[1] == points[last + 1])
        WriteObjectRemark(QStringLiteral("линейный замкнутый объект выходит на рамку"));
    recOut.Pad13[2] = char(bits);
    return 0;
}

// Writes an extra record without metric whose one characteristic is 19, the given angle as text.
// It takes the next number and overwrites recOut and semOut, so the current object must already be
// written when this is called.
int QKonvSXF_F20M::WriteParameterObject(const QString& code, double value) {
    lenMOut = 0;
    recOut.Number += 1;
    recOut.Code = uint32_t(code.toUInt());
    recOut.SecondCode = 0;
    recOut.Kind = '2';
    recOut.Pad13 = {'0', '0', '\0'};
    recOut.ColourIndex = 0;
    recOut.Pad17 = {'0', '0', '0'};
    ClearRecordLinks();
    recOut.MetricOffset = recOut.MetricLength = 0;
    for (double& b : recOut.Bounds) b = 0.0;
    recOut.FirstPoint[0] = recOut.FirstPoint[1] = recOut.LastPoint[0] = recOut.LastPoint[1] = 0.0;
    recOut.SignNumber = 0;
    recOut.LibraryKind = '0';
    recOut.MinDetail = '0';
    std::string dms;
    AngleToDmsText(*this, value, dms);
    semOut = "19:" + dms + "/";
    // WriteObject cuts semOut to this length, so the two must be set together.
    lenSemOut = int(semOut.size());
    if (WriteObject() != 0) return -3;  // WriteObject has aborted
    return 0;
}

// ---- Label links ----

int QKonvSXF_F20M::CollectLabelRefs() {
    // Appends the numbers of the 218 items to labelRefs, which is not cleared here. The result
    // counts the additions of this call, while nLabelRefs holds the total: "218:12,15/9:A/218:20/"
    // adds 12, 15 and 20 and returns 3 if there is room.
    const std::string_view sem(semSxf.data(),
                               std::min<size_t>(semSxf.size(), size_t(std::max(0, lenSemSxf))));
    int added = 0;
    bool refused = false;
    int from = 0;
    while (true) {
        const int p = FindSemCode(sem.substr(size_t(from)), "218:");
        if (p < 0) break;
        const size_t start = size_t(from + p + 4);
        size_t end = sem.find('/', start);
        if (end == std::string_view::npos) end = sem.size();
        std::string_view list = sem.substr(start, end - start);
        while (!list.empty()) {
            const size_t comma = list.find(',');
            const std::string_view part = list.substr(0, comma);
            if (labelRefs.push_back(uint32_t(LeadingNumber(part)))) {
                ++added;
            } else if (!refused) {
                refused = true;
                WriteObjectRemark(
                    QStringLiteral("более %1 ссылок 218 на подписи, лишние не приняты").arg(kMaxLabelRefs));
            }
            if (comma == std::string_view::npos) break;
            // A trailing comma leaves an empty rest, which ends the loop without adding a number.
            list.remove_prefix(comma + 1);
        }
        if (end >= sem.size()) break;
        // The search resumes at the slash itself, so the remaining text still starts with the item
        // separator.
        from = int(end);
    }
    labelPos.resize(labelRefs.size());
    nLabelRefs = int(labelRefs.size());
    return added;
}

// Keeps a link when its number exists in the source, belongs to a label (localisation 3 or 5), and
// that label's own 218 names this object; others are dropped with a protocol line. After a read
// failure the conversion is aborted and labelRefs stays unfiltered. Nothing is returned, so the
// caller has to look at the abort state.
void QKonvSXF_F20M::CheckLabelLinks() {
    const QString prefix = ProtocolObjectPrefix(*this, recHead.OwnNumber, recOut.Number, keySxf);
    const qint64 first = qint64(lenPasport) + qint64(lenDescriptor);

    // Own number -> first record, built once per file as the records are read once.
    bool indexCut = false;
    if (!recordsIndexed) {
        // A pass that broke off earlier may have left part of the entries.
        recordByOwnNumber.clear();
        // The descriptor's count is only a claim: the index holds at most one entry per
        // record head the file has room for.
        const qint64 room = std::max<qint64>(0, sizeSxf - first) / TSxfRecordHeader::kSize + 1;
        recordByOwnNumber.reserve(size_t(std::clamp<qint64>(descriptor.RecordCount, 0, room)));
        qint64 pos = first;
        for (int i = 0; i < descriptor.RecordCount && pos < sizeSxf; ++i) {
            unsigned char h[TSxfRecordHeader::kSize];
            if (!ReadSource(pos, h, sizeof h)) {
                indexCut = true;
                break;
            }
            TSxfRecordHeader head;
            head.FromBytes(h);
            recordByOwnNumber.emplace_back(head.OwnNumber, pos);
            // A length below the header size cannot lead to the next record, so the walk ends.
            // This does not count as a read failure: numbers further on are reported as missing
            // objects.
            if (head.RecordLength < TSxfRecordHeader::kSize) break;
            pos += head.RecordLength;
        }
        std::sort(recordByOwnNumber.begin(), recordByOwnNumber.end());
        // After a failed read the index is not marked as ready, and the next call builds it anew.
        recordsIndexed = !indexCut;
    }

    TBoundedArray<uint32_t, kMaxLabelRefs> keptRefs, keptPos;
    const size_t count = std::min<size_t>(labelRefs.size(), size_t(std::max(0, nLabelRefs)));
    for (size_t e = 0; e < count; ++e) {
        const uint32_t r = labelRefs[e];
        // Position -1 sorts before any real one: with entries (7, 500) and (7, 900) the search for
        // (7, -1) stops at (7, 500), the earlier record.
        const auto it = std::lower_bound(recordByOwnNumber.begin(), recordByOwnNumber.end(),
                                         std::pair<int32_t, qint64>(int32_t(r), -1));
        if (it == recordByOwnNumber.end() || it->first != int32_t(r)) {
            // In an incomplete index a missing number proves nothing, so the conversion stops
            // instead of reporting a wrong link.
            if (indexCut) {
                AbortConversion(kReadSourceError);
                return;
            }
            WriteProtocolLine(prefix + QStringLiteral("218 ссылка на несуществующий объект  № ") +
                              QString::number(r));
            continue;
        }
        const qint64 pos = it->second;
        unsigned char hb[TSxfRecordHeader::kSize];
        if (!ReadSource(pos, hb, sizeof hb)) {
            AbortConversion(kReadSourceError);
            return;
        }
        TSxfRecordHeader head;
        head.FromBytes(hb);
        if (head.Localisation() != 3 && head.Localisation() != 5) {
            WriteProtocolLine(prefix + QStringLiteral("218 ссылка на объект 'не подпись' № ") +
                              QString::number(r));
            continue;
        }
        bool linked = false;
        if (head.HasSemantics()) {
            // The semantics take what the header and metric leave of the record. In 64 bits a bad
            // length shows as a negative value or an end beyond the file, and both are refused
            // before the buffer is allocated.
            const long long length =
                (long long)head.RecordLength - head.MetricLength - TSxfRecordHeader::kSize;
            const qint64 at = pos + TSxfRecordHeader::kSize + head.MetricLength;
            if (length < 0 || head.MetricLength < 0 || at + length > sizeSxf) {
                AbortConversion(kReadSourceError);
                return;
            }
            std::vector<unsigned char> raw(static_cast<size_t>(length));
            if (length > 0 && !ReadSource(at, raw.data(), length)) {
                AbortConversion(kReadSourceError);
                return;
            }
            size_t i = 0;
            // An item is a 4-byte head (16-bit code, type, scale) and a value. The type is the
            // value's size in bytes, except that for 0, 126 and 127 it is scale + 1: type 4 moves
            // on 8 bytes in all, type 0 with scale 5 moves on 10.
            while (!linked && i + 4 <= raw.size()) {
                const uint16_t code = bytecodec::GetU16(&raw[i]);
                const uint8_t type = raw[i + 2];
                const uint8_t scaleByte = raw[i + 3];
                i += 4;
                size_t size = type;
                if (type == 0 || type == 126 || type == 127) size = size_t(scaleByte) + 1;
                if (i + size > raw.size()) break;
                if (code == 218) {
                    long long value = 0;
                    const unsigned char* v = &raw[i];
                    switch (type) {
                        case 1:
                            value = int8_t(v[0]);
                            break;
                        case 2:
                            value = bytecodec::GetI16(v);
                            break;
                        case 4:
                            value = bytecodec::GetI32(v);
                            break;
                        case 8: {
                            const double d = bytecodec::GetF64(v);
                            // Converting a double that does not fit long long is undefined, so
                            // such values and NaN become 0.
                            value = std::isfinite(d) && std::fabs(d) < 9e18 ? (long long)d : 0;
                            break;
                        }
                        case 0:
                        case 126:
                        case 127: {
                            std::string_view text(reinterpret_cast<const char*>(v), size);
                            // Of a text list the number after the last comma is compared: "12,345"
                            // answers for object 345, not for 12.
                            text = text.substr(0, text.find('\0'));
                            const size_t comma = text.rfind(',');
                            value = LeadingNumber(comma == std::string_view::npos ? text
                                                                                  : text.substr(comma + 1));
                            break;
                        }
                        default:
                            break;
                    }
                    if (value == recHead.OwnNumber) linked = true;
                }
                i += size;
            }
        }
        if (!linked) {
            WriteProtocolLine(prefix + QStringLiteral("обратная 218 ссылка с подписи на объект неверна № ") +
                              QString::number(r));
            continue;
        }
        keptRefs.push_back(r);
        keptPos.push_back(uint32_t(pos));
    }
    labelRefs = keptRefs;
    labelPos = keptPos;
    nLabelRefs = int(labelRefs.size());
}

// ---- Characteristics ----

int QKonvSXF_F20M::ConvertCharacteristics() {
    // Builds semOut from the source items by way of FindCharacteristic; labels in link mode start
    // from the text of their object, and labels outside tactical maps get a default colour and
    // font. Returns 0, or -2 after aborting.
    value220 = 0;  // a template without item 220 never takes the previous record's number
    const bool label = locSxf == '3' || locSxf == '5';
    const bool tactical = userMapKind == 9;
    if (label && linkMode) {
        // The first label directly follows its object and relies on semOut still holding that
        // object's text; later labels read it back from the output files.
        if (recOut.Number != refObjNumber + 1) {
            unsigned char rb[TF20SObjRec::kSize];
            bool ok = ReadAt(fileS.get(), qint64(refObjNumber) * TF20SObjRec::kSize, rb, sizeof rb);
            if (ok) {
                recRef.FromBytes(rb);
                const qint64 size = fileH ? fileH->size() : 0;
                ok = qint64(recRef.SemOffset) + qint64(recRef.SemLength) <= size;
                semOut.assign(ok ? recRef.SemLength : 0, ' ');
                ok = ok && (recRef.SemLength == 0 ||
                            ReadAt(fileH.get(), recRef.SemOffset, semOut.data(), qint64(recRef.SemLength)));
            }
            if (!ok) {
                AbortConversion(kReadOutputError);
                return -2;
            }
        } else {
            semOut.resize(std::min(semOut.size(), size_t(std::max(0, lenSemOut))));
        }
        // Cutting behind the last slash removes the blanks WriteObject added as padding; a text
        // without a slash vanishes whole.
        const size_t slash = semOut.rfind('/');
        semOut.resize(slash == std::string::npos ? 0 : slash + 1);
        lenSemOut = int(semOut.size());
        // These items are not inherited from the object. Item 18 may occur repeatedly, and the
        // label gets its own below.
        DeleteSemCode(semOut, "9:");
        DeleteSemCode(semOut, "19:");
        while (FindSemCode(semOut, "18:") >= 0) DeleteSemCode(semOut, "18:");
    } else {
        semOut.clear();
    }
    lenSemOut = int(semOut.size());

    lenLabelText = 0;
    labelText.clear();
    bool coloured = false;
    bool item18Done = false;
    const std::string_view sem(semSxf.data(),
                               std::min<size_t>(semSxf.size(), size_t(std::max(0, lenSemSxf))));
    size_t start = 0;
    std::string outCode, outValue;
    while (start < sem.size()) {
        size_t end = sem.find('/', start);
        if (end == std::string_view::npos) end = sem.size();
        const std::string_view item = sem.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        if (item.size() >= size_t(kItemBufSize)) {
            WriteObjectRemark(
                QStringLiteral("характеристика длиннее %1 знаков пропущена").arg(kItemBufSize - 1));
            continue;
        }
        itemBuf.assign(item);
        const size_t colon = itemBuf.find(':');
        const std::string code = itemBuf.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : itemBuf.substr(colon + 1);

        if (locSxf == '5' && code == "220") value220 = QKonvSXF_F20M::LeadingInt(value);
        // The first non-empty item 9 supplies the text, unless the metric holds it; the cut leaves
        // one place for a closing zero.
        if (label && !recHead.HasTextInMetric() && lenLabelText == 0 && code == "9") {
            labelText = value.substr(0, size_t(kLabelTextSize - 1));
            lenLabelText = int(labelText.size());
        }

        const int r = FindCharacteristic(code, value, outCode, outValue);
        // A failed lookup is only reported: the item goes on through the steps below with outCode
        // and outValue as FindCharacteristic left them.
        if (r < 0) {
            const QString head = ProtocolObjectPrefix(*this, recHead.OwnNumber, recOut.Number, keySxf);
            switch (r) {
                case -1:
                    WriteProtocolLine(head + QStringLiteral("не найдена запись для кода хар-ки ") +
                                      FromCp1251(outCode));
                    break;
                case -2:
                    WriteProtocolLine(head + QStringLiteral("нет соответствия для кода хар-ки ") +
                                      FromCp1251(outCode));
                    break;
                case -3:
                    WriteProtocolLine(head + QStringLiteral("не найдена запись для хар-ки ") +
                                      FromCp1251(itemBuf));
                    break;
                default:
                    WriteProtocolLine(head + QStringLiteral("нет соответствия для хар-ки ") +
                                      FromCp1251(itemBuf));
                    break;
            }
        }
        if (outCode == "19" && !tactical) outValue = AngleWithLetters(outValue);
        if (outCode == "94") {
            recOut.ColourIndex = ColourOfValue(LeadingNumber(outValue));
            coloured = true;
        }
        if (outCode == "18") {
            if (item18Done) continue;
            item18Done = true;
            if (label) {
                semOut += "18:" + std::to_string(refObjNumber) + "/";
            } else if (linkMode) {
                semOut += "18:";
                // Code and kind are kept for the labels that follow: "51121100" with kind '2' is
                // stored as "51121100*2", and a label splits it into X99:51121100 and X101:2.
                std::string key = ToCp1251(codeF20S.isEmpty() ? codeSxf : codeF20S);
                key += '*';
                key += kindF20S;
                key.resize(std::min(key.size(), refKey.size() - 1));
                refKey.fill('\0');
                std::memcpy(refKey.data(), key.data(), key.size());
                for (int i = 1; i <= nLabelRefs; ++i) {
                    if (i > 1) semOut += ',';
                    // The labels' numbers are written before the labels exist: object 10 with 2
                    // subobjects and 3 labels names 13, 14 and 15. The records must then be
                    // written in exactly that order, without gaps.
                    semOut += std::to_string(refObjNumber + int(recHead.SubObjectCount) + i);
                }
                semOut += '/';
            }
            continue;
        }
        // A code that semTable already holds is not written a second time.
        if (FindSemCode(semTable, outCode + ":") >= 0) continue;
        semOut += outCode + ":" + outValue + "/";
    }

    const std::string key(refKey.data(), ::strnlen(refKey.data(), refKey.size()));
    if (label && linkMode && !tactical && key.size() >= 2) {
        semOut = "X99:" + key.substr(0, key.size() - 2) + "/X101:" + key.back() + "/" + semOut;
    }
    if (label && !tactical) {
        const std::string sxf = ToCp1251(codeSxf);
        const char d5 = sxf.size() > 4 ? sxf[4] : '\0';
        // Without an item 94 the fifth character of the SXF code chooses the colour: '2' gives
        // index 1 and "94:301/".
        if (!coloured) {
            const char* item = "101";
            switch (d5) {
                case '0':
                    recOut.ColourIndex = 0;
                    break;
                case '1':
                    recOut.ColourIndex = 5;
                    item = "201";
                    break;
                case '2':
                    recOut.ColourIndex = 1;
                    item = "301";
                    break;
                case '3':
                    recOut.ColourIndex = 6;
                    item = "501";
                    break;
                case '5':
                    recOut.ColourIndex = 13;
                    item = "711";
                    break;
                default:
                    recOut.ColourIndex = 0;
                    break;
            }
            if (FindSemCode(semTable, "94:") < 0) semOut += std::string("94:") + item + "/";
        }
        if (FindSemCode(semTable, "134:") < 0) {
            const std::string d3d4 = sxf.size() >= 4 ? sxf.substr(2, 2) : std::string();
            // Characters three and four give the font when they read as 1 to 25, and keep a
            // leading zero: "05" gives "134:05/", "00" falls back to 17.
            const long long font = LeadingNumber(d3d4);
            semOut +=
                (font >= 1 && font <= 25 && !d3d4.empty()) ? "134:" + d3d4 + "/" : std::string("134:17/");
        }
    }
    // Removed last, so that an item 5 goes whether it was inherited or converted.
    DeleteSemCode(semOut, "5:");
    lenSemOut = int(semOut.size());
    return 0;
}
