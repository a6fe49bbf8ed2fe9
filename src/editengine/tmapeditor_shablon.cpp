// Object templates: ini files (array OBJ with a nested array POINT) that keep a set of
// objects relative to their common centre, placed again as new objects of a group.

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <iterator>

#include "editengine/polyline.h"
#include "editengine/recordsscope.h"
#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/semantics.h"
#include "model/settingsfile.h"
#include "model/tmap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tviewtransform.h"
#include "model/tvobj.h"

// Saves selected objects to an ini template and later places them again as new objects around a
// chosen point. On the way out, SaveShablon finds the common centre, has a record built here for
// each vector object with its points taken relative to that centre, and hands the records to
// WriteShablonIni. On the way back, CreateObjFromShablon gets the records from ReadShablonIni,
// adds the map position of the click to the points, and ties the new objects into a group through
// their 98: items. The two ini methods must agree on key names and on the mapping of keys to
// record fields.
void TMapEditor::CollectShablonObjs(const TVObj& object, std::string text, const std::vector<double>& points,
                                    double refX, double refY, TShablonObj& record) {
    const char kind = char(std::toupper(static_cast<unsigned char>(object.Kind)));
    record.kindLetter = kind ? std::string(1, kind) : std::string();
    record.code = object.Code;
    record.fontName = object.FontName;
    const TSignStyle& st = object.Style;
    record.libraryKind = st.LibraryKind;
    record.colourIndex = st.ColourIndex;
    record.width = st.ShadeIndex;
    record.minDetail = st.MinDetail;
    record.fontResource = st.CaptionBox;
    record.scaleRatio = st.ScaleRatio;
    record.auxCode = st.AuxCode;
    record.heightValue = st.PenWidth;
    record.signNumber = st.SignNumber;
    record.styleFlags = st.StyleFlags;
    record.fontCode = st.FontCode;
    // Items that name numbers of the saving map mean nothing where the template is
    // placed: groups, captions and subordinate parts are all dropped.
    for (const char* code : {kItemGroup, kItemCaption, kItemParts}) {
        while (HasItem(text, code)) DeleteSemValue(code, text);
    }
    record.semantics = StoredText(text);
    record.points.clear();
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        record.points.push_back({points[i] - refX, points[i + 1] - refY});
}

// Works in two passes, because the reference point is the centre of the united bounds and has to
// be known before the first point is made relative. With bounds running from X 100 to X 160 the
// centre is 130, so a point at X 100 is stored as -30; placed at X 500 it comes out at 470.
int TMapEditor::SaveShablon(const Selection& selection, const QString& fileName, QString* reason) {
    bool first = true;
    TRectD all;
    for (TObj* o : selection) {
        if (o == nullptr) continue;
        // The first object seeds the box, so that the default value of `all` takes no part in the
        // union.
        if (first)
            all = o->Bounds;
        else
            all.Unite(o->Bounds);
        first = false;
    }
    const TPnt ref = all.Center();
    std::vector<TShablonObj> records;
    for (TObj* o : selection) {
        const auto* obj = dynamic_cast<const TVObj*>(o);
        // An object of another type has still widened the box above, but gives no record.
        if (obj == nullptr) continue;
        TShablonObj record;
        CollectShablonObjs(*obj, WorkingText(*obj), ReadAllMetric(*obj), ref.X, ref.Y, record);
        records.push_back(record);
    }
    return WriteShablonIni(fileName, records, reason);
}

int TMapEditor::WriteShablonIni(const QString& fileName, const std::vector<TShablonObj>& records,
                                QString* reason) {
    // Written whole and checked, then put in place of the old file; a template that did
    // not reach the disk is not reported as saved.
    const bool written = ReplaceSettingsFile(
        fileName,
        [&records](QSettings& ini) {
            // With no records no OBJ array is written, and CreateObjFromShablon refuses such a
            // file because it reads zero objects from it.
            if (!records.empty()) {
                ini.beginWriteArray(QStringLiteral("OBJ"));
                for (size_t i = 0; i < records.size(); ++i) {
                    const TShablonObj& r = records[i];
                    ini.setArrayIndex(int(i));
                    // Texts are held in code page 1251 and turned into QString for the ini;
                    // ReadShablonIni does the reverse, so both sides must keep the same
                    // conversion.
                    ini.setValue(QStringLiteral("KLK"), FromCp1251(r.code));
                    ini.setValue(QStringLiteral("CLR"), FromCp1251(r.kindLetter));
                    ini.setValue(QStringLiteral("NAME"), FromCp1251(r.fontName));
                    ini.setValue(QStringLiteral("iLb"), uint(r.libraryKind));
                    ini.setValue(QStringLiteral("iSza"), int(r.signNumber));
                    // From here some keys pair with differently named fields: KCVP holds `width`,
                    // which came from the style's ShadeIndex, and RES_FON holds `fontResource`,
                    // which came from CaptionBox. Changing a pair here means changing it in the
                    // reader and in the code that fills the style too.
                    ini.setValue(QStringLiteral("KCV"), uint(r.colourIndex));
                    ini.setValue(QStringLiteral("KCVP"), uint(r.width));
                    ini.setValue(QStringLiteral("RNG"), uint(r.minDetail));
                    ini.setValue(QStringLiteral("RES_FON"), uint(r.fontResource));
                    ini.setValue(QStringLiteral("TYPE"), int(r.auxCode));
                    ini.setValue(QStringLiteral("RES_H"), int(r.heightValue));
                    ini.setValue(QStringLiteral("WIDCH"), uint(r.scaleRatio));
                    ini.setValue(QStringLiteral("OptView"), uint(r.styleFlags));
                    ini.setValue(QStringLiteral("KodeFont"), uint(r.fontCode));
                    ini.setValue(QStringLiteral("SEMAN"), FromCp1251(r.semantics));
                    // The point array nests inside the current object's entry. Indexes are passed
                    // from 0 but stored from 1, so the third point of the second object has its X
                    // under 2\POINT\3\X in the OBJ section.
                    ini.beginWriteArray(QStringLiteral("POINT"));
                    for (size_t k = 0; k < r.points.size(); ++k) {
                        ini.setArrayIndex(int(k));
                        ini.setValue(QStringLiteral("X"), r.points[k].first);
                        ini.setValue(QStringLiteral("Y"), r.points[k].second);
                    }
                    // No size was given to beginWriteArray, so endArray stores the count from the
                    // highest index set. The reader depends on that count, and this inner array
                    // must be closed before the outer index moves on.
                    ini.endArray();
                }
                ini.endArray();
            }
        },
        reason);
    return written ? 1 : kErrWriteFile;
}

namespace {

// The fewest bytes an object or a point of a template takes in its file: a line of at
// least one key ("1\X=" and its line end). A count beyond what the file can hold so
// is a damaged file, and would otherwise make millions of empty records from a few
// bytes.
constexpr qint64 kMinTemplateEntryBytes = 5;

}  // namespace

// Returns the number of objects read or a negative code. Records are gathered in a local list and
// appended to the caller's at the very end, so a failure halfway leaves `records` as it was.
int TMapEditor::ReadShablonIni(const QString& fileName, std::vector<TShablonObj>& records) {
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable()) return kErrOpenFile;
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return kErrOpenFile;
    // An allowance of entries that objects and points draw on together. A file of 100 bytes gives
    // 20; 4 objects leave 16 for the points of all of them, and a count above what is left is
    // refused before memory is reserved for it.
    qint64 room = info.size() / kMinTemplateEntryBytes;
    const int n = std::max(0, ini.beginReadArray(QStringLiteral("OBJ")));
    if (n > room) return kErrFormat;
    room -= n;
    std::vector<TShablonObj> read;
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        TShablonObj r;
        r.code = ToCp1251(ini.value(QStringLiteral("KLK")).toString());
        r.kindLetter = ToCp1251(ini.value(QStringLiteral("CLR")).toString());
        r.fontName = ToCp1251(ini.value(QStringLiteral("NAME")).toString());
        r.semantics = ToCp1251(ini.value(QStringLiteral("SEMAN")).toString());
        // A missing key reads as 0. The cast keeps the low eight bits, so a value of 300 in the
        // file would become 44; the int16_t fields below are narrowed in the same way.
        r.libraryKind = uint8_t(ini.value(QStringLiteral("iLb")).toInt());
        r.colourIndex = uint8_t(ini.value(QStringLiteral("KCV")).toInt());
        r.width = uint8_t(ini.value(QStringLiteral("KCVP")).toInt());
        r.minDetail = uint8_t(ini.value(QStringLiteral("RNG")).toInt());
        r.scaleRatio = uint8_t(ini.value(QStringLiteral("WIDCH")).toInt());
        r.fontResource = uint8_t(ini.value(QStringLiteral("RES_FON")).toInt());
        r.styleFlags = uint8_t(ini.value(QStringLiteral("OptView")).toInt());
        r.fontCode = uint8_t(ini.value(QStringLiteral("KodeFont")).toInt());
        r.auxCode = int16_t(ini.value(QStringLiteral("TYPE")).toInt());
        r.heightValue = int16_t(ini.value(QStringLiteral("RES_H")).toInt());
        r.signNumber = int16_t(ini.value(QStringLiteral("iSza")).toInt());
        const int points = ini.beginReadArray(QStringLiteral("POINT"));
        // The points of all objects together take their lines of the same file.
        if (points > room) return kErrFormat;
        // A negative count is taken as zero; subtracting it as it stands would enlarge the
        // allowance for the objects that follow.
        room -= std::max(points, 0);
        r.points.reserve(size_t(std::max(points, 0)));
        for (int k = 0; k < points; ++k) {
            ini.setArrayIndex(k);
            r.points.push_back(
                {ini.value(QStringLiteral("X")).toDouble(), ini.value(QStringLiteral("Y")).toDouble()});
        }
        ini.endArray();
        read.push_back(std::move(r));
    }
    ini.endArray();
    records.insert(records.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return n;
}

// The first record becomes the head and the later ones its members. The head's semantics are
// written last, since its item has to list member numbers that are known only after the loop.
int TMapEditor::CreateObjFromShablon(TMap* map, QPointF point, const QString& fileName) {
    if (const int refused = RefuseReadOnly(map)) return refused;
    TPlane* plane = map ? map->GetActivePlane() : nullptr;
    if (plane == nullptr || map->Param == nullptr) return kErrOpenFile;
    double ox = 0, oy = 0;
    if (TViewTransform(*map->Param).ScreenToMap(point.x(), point.y(), &ox, &oy) < 0)
        return kErrMeridianMismatch;
    std::vector<TShablonObj> records;
    // A missing, unreadable or foreign file (no objects) makes nothing and says so; so
    // does a damaged one, with its own code.
    const int read = ReadShablonIni(fileName, records);
    if (read <= 0) return read < 0 ? read : kErrOpenFile;

    RecordsScope files(map);
    TVObj* head = nullptr;
    std::string headText;
    std::vector<int> members;
    for (size_t i = 0; i < records.size(); ++i) {
        const TShablonObj& r = records[i];
        auto* q = new TOtoObj;
        // A refused insert leaves the object with this method, which therefore deletes it; after a
        // successful one, removal goes through RemoveCopy instead.
        if (plane->Insert(q, -1) == nullptr) {
            delete q;
            continue;
        }
        q->Code = r.code;
        // The template does not carry Code2: it comes from the active plane the object is placed
        // in.
        q->Code2 = plane->GetCode();
        q->Kind = r.kindLetter.empty() ? '\0' : r.kindLetter[0];
        q->FontName = r.fontName;
        q->Style.LibraryKind = r.libraryKind;
        q->Style.ColourIndex = r.colourIndex;
        q->Style.ShadeIndex = r.width;
        q->Style.MinDetail = r.minDetail;
        q->Style.CaptionBox = r.fontResource;
        q->Style.ScaleRatio = r.scaleRatio;
        q->Style.AuxCode = r.auxCode;
        q->Style.PenWidth = r.heightValue;
        q->Style.SignNumber = r.signNumber;
        q->Style.StyleFlags = r.styleFlags;
        q->Style.FontCode = r.fontCode;
        std::vector<double> pts;
        for (const auto& [x, y] : r.points) {
            pts.push_back(x + ox);
            pts.push_back(y + oy);
        }
        // Stored with empty semantics for now: a member's text still needs the head's number, and
        // the head's text the numbers of its members.
        int rc = StoreCopy(q, pts, std::string());
        if (rc < 0) {
            RemoveCopy(q);
            return rc;
        }
        if (i == 0) {
            head = q;
            headText = r.semantics;
        } else {
            std::string text = r.semantics;
            // A member's item 98 names the single head, while the head's own item 98 gets the list
            // of members. SaveShablon dropped the old group items, so these numbers do not mix
            // with those of the saving map.
            AddSemValue(text, "98:", std::to_string(head->Number));
            q->LinkFlags |= kGroupMember;
            rc = q->WriteSem(text, int(text.size()));
            if (rc < 0) return rc;
            members.push_back(q->Number);
        }
        q->ExtendBounds(TRectD(), false);
        plane->ExtendBounds(q->Bounds, true);
        // Keeps the plane's MaxMetric at least as large as the longest metric placed in it.
        if (int64_t(q->MetricLength) > plane->MaxMetric) plane->MaxMetric = int32_t(q->MetricLength);
    }
    if (head != nullptr) {
        // A template of one object makes no group: the head then keeps its link fields and gets
        // just its own semantics, if it has them.
        if (!members.empty()) {
            std::string list;
            // Joins the numbers with commas and no trailing one: members 12, 13 and 14 give
            // "12,13,14".
            for (size_t i = 0; i < members.size(); ++i) list += (i ? "," : "") + std::to_string(members[i]);
            AddSemValue(headText, "98:", list);
            head->LinkStatus = '1';
            head->LinkFlags |= kGroupHead;
        }
        if (!headText.empty()) {
            const int rc = head->WriteSem(headText, int(headText.size()));
            if (rc < 0) return rc;
        }
        // One undo record stands for the whole placement and names the head alone; the members can
        // be found from the head's item 98.
        TOtkatRec rec;
        rec.thirdNumber = head->Number;
        rec.thirdMap = TMapKey::Of(map);
        rec.sheetIndex = SheetIndexOf(map);
        rec.kind = 1;
        PushOtkat(rec);
    }
    map->RecalcBounds();
    return 1;
}
