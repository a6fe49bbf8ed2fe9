#include "inspect/layerexchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "editengine/tmapeditor.h"
#include "editengine/worktext.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/userfiles.h"
#include "model/limitedstream.h"
#include "model/semantics.h"
#include "model/tsethold.h"
#include "model/tsetjournal.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tfilef20s_v6.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/tuserprompter.h"
#include "model/tvobj.h"
#include "tactical/tcreatusermap.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DialogLayer", text); }

constexpr uint8_t kHeadBit = 0x80;
constexpr uint8_t kMemberBit = 0x40;
constexpr uint32_t kFrameCode = 14000000;
// Records are read this many at a time.
constexpr int kRecordChunk = 4096;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

QString FromPath(const std::string& path) { return QString::fromStdString(path); }

TWriteLimit& SaveWriteLimit() {
    static TWriteLimit limit;
    return limit;
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(numbers[i]);
    }
    return out;
}

// The metric of an object as x, y doubles, or empty when it cannot be read whole.
std::vector<double> MetricOf(const TVObj& obj) {
    const uint32_t bytes = obj.MetricLength;
    if (bytes == 0 || bytes % 16 != 0) return {};
    std::vector<unsigned char> raw(bytes);
    const int got = obj.ReadMetric(raw.data(), -1);
    if (got <= 0 || got % 16 != 0) return {};
    std::vector<double> points(size_t(got) / 8);
    for (size_t i = 0; i < points.size(); ++i) points[i] = bytecodec::GetF64(raw.data() + i * 8);
    return points;
}

std::string WorkingOf(const TVObj& obj) {
    if (SemLengthOf(obj) == 0) return "/";
    std::string sem;
    obj.ReadSem(sem);
    return MakeWorkingText(sem);
}

// The extent and the first and last points of an object from its points (x, y pairs).
void TakeExtentOfPoints(TVObj& obj, const std::vector<double>& points) {
    if (points.size() < 2) return;
    TRectD extent(points[0], points[1], points[0], points[1]);
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        extent.x1 = std::min(extent.x1, points[i]);
        extent.y1 = std::min(extent.y1, points[i + 1]);
        extent.x2 = std::max(extent.x2, points[i]);
        extent.y2 = std::max(extent.y2, points[i + 1]);
    }
    obj.Extent = extent;
    obj.FirstPnt = TPnt(points[0], points[1]);
    obj.LastPnt = TPnt(points[points.size() - 2], points[points.size() - 1]);
}

// What a save writes of one object: the source, its new number and its points.
struct SaveEntry {
    TVObj* source = nullptr;
    int number = 0;
    std::vector<double> points;
};

// The objects of one group as they are written: members (found, with readable metric)
// in the order of the head's item 98, then the head. Empty when o is no usable group
// object; `written` marks what the group takes.
std::vector<SaveEntry> PlanGroup(TVObj* o, int lastNumber, std::vector<const TVObj*>& taken) {
    TPlane* plane = o->OwnerPlane();
    if (!plane) return {};
    TVObj* head = o;
    std::string text = WorkingOf(*o);
    if (!HasItem(text, "/98:")) return {};
    if (o->LinkFlags & kMemberBit) {
        std::string value;
        GetSemValue(text, "98:", &value);
        const int number = int(std::strtol(value.c_str(), nullptr, 10));
        if (number < 1) return {};
        head = plane->FindObjectByNumber(number);
        if (!head || head->Deleted || SemLengthOf(*head) == 0) return {};
        text = WorkingOf(*head);
    }
    std::vector<int> members;
    GetSemIntList(text, "/98:", members);
    std::vector<SaveEntry> plan;
    for (int n : members) {
        TVObj* member = plane->FindObjectByNumber(n);
        if (!member || member == head || member->Deleted) continue;
        if (std::find(taken.begin(), taken.end(), member) != taken.end()) continue;
        std::vector<double> points = MetricOf(*member);
        if (points.empty()) continue;
        taken.push_back(member);
        plan.push_back({member, ++lastNumber, std::move(points)});
    }
    std::vector<double> headPoints = MetricOf(*head);
    if (headPoints.empty()) return plan;  // the members go without their head
    taken.push_back(head);
    plan.push_back({head, ++lastNumber, std::move(headPoints)});
    return plan;
}

// Writes planned objects into an open set, links renumbered by the table.
int WritePlan(const std::vector<SaveEntry>& plan, const std::map<int, int>& table, FILE* fs, FILE* fm, FILE* fh) {
    for (const SaveEntry& e : plan) {
        bool group = false, linked = false;
        const std::string text = RenumberLinks(WorkingOf(*e.source), table, &group, &linked);
        std::unique_ptr<TVObj> copy(static_cast<TVObj*>(e.source->Clone()));
        copy->Number = e.number;
        // The record's extent and end points are taken from the points written: a reader
        // places and culls the object by them, and an object made in memory may carry
        // ones that do not describe its points.
        TakeExtentOfPoints(*copy, e.points);
        if (!group) copy->LinkFlags &= uint8_t(~(kHeadBit | kMemberBit));
        if (!linked) copy->LinkStatus = '0';
        const std::string stored = StoredText(text);
        const int r = copy->WriteToFiles(e.points.data(), int(e.points.size() * 8), stored, int(stored.size()), fs,
                                         fm, fh);
        if (r != 1) return r < 0 ? r : kErrWriteFile;
    }
    return 1;
}

// A record of a chosen set checked against the files it points into.
bool RecordFits(const TF20SObjRec& rec, long metricSize, long semSize) {
    if (rec.MetricLength == 0 || rec.MetricLength % 16 != 0) return false;
    if (uint64_t(rec.MetricOffset) + rec.MetricLength > uint64_t(std::max(metricSize, 0L))) return false;
    if (rec.SemLength != 0 && uint64_t(rec.SemOffset) + rec.SemLength > uint64_t(std::max(semSize, 0L)))
        return false;
    return true;
}

bool Skipped(const TF20SObjRec& rec) { return rec.Code == kFrameCode || rec.Number == 0 || rec.MetricLength == 0; }

// An object of a chosen set, read whole before anything is added.
struct ReadEntry {
    TF20SObjRec rec;
    std::vector<double> points;
    std::string sem;
};

}  // namespace

void SetLayerSaveWriteLimitForTest(TWriteLimit limit) { SaveWriteLimit() = std::move(limit); }

std::string RenumberLinks(const std::string& working, const std::map<int, int>& table, bool* group, bool* linked) {
    std::string text = working;
    bool hasGroup = false, hasAny = false;
    for (const char* code : {"/18:", "/91:", "/98:"}) {
        if (text.find(code) == std::string::npos) continue;
        std::vector<int> old;
        GetSemIntList(text, code, old);
        std::vector<int> now;
        for (int n : old) {
            const auto found = table.find(n);
            if (found != table.end()) now.push_back(found->second);
        }
        DeleteSemValue(code, text);
        if (now.empty()) continue;
        AppendSemValue(code, JoinNumbers(now), text);
        hasAny = true;
        if (std::string(code) == "/98:") hasGroup = true;
    }
    if (text.empty() || text[0] != '/') text.insert(text.begin(), '/');
    if (group) *group = hasGroup;
    if (linked) *linked = hasAny;
    return text;
}

std::string TLayerExchange::ProposedName(const std::string& layerName) {
    std::string name = layerName;
    for (size_t p; (p = name.find("..")) != std::string::npos;) name.erase(p, 2);
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    name.erase(std::remove(name.begin(), name.end(), '\\'), name.end());
    return name;
}

bool TLayerExchange::ReadLayer(TObj* map, const std::string& layerName, const std::function<void(TObj*)>& loaded) {
    if (map && map->Type == kObjRegion) {
        prompter_->Message(TUserPrompter::Icon::Warning, Tr("Внимание"), Tr("Слой не может быть вставлен в район!"));
        return false;
    }
    auto* target = dynamic_cast<TF20Map*>(map);
    if (!target || !target->FindPlaneByName(layerName) || !target->Store) return false;
    const QString folder = QFileInfo(FromPath(target->GetFileName())).absolutePath();
    const QStringList files =
        prompter_->OpenFileNames(Tr("Выбрать файлы"), folder,
                                 Tr("Cлой данных ОТО ") + QStringLiteral("(*.ppc *.PPC);;") +
                                     Tr("Слой пользовательских данных") + QStringLiteral("(*.pvc *.PVC)"));
    if (files.isEmpty()) {
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "), Tr("Операция не выполнена "));
        return false;
    }
    const QString chosen = files.first();
    if (!chosen.endsWith(QLatin1String(".ppc"), Qt::CaseInsensitive)) {
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "),
                           Tr("Ошибка чтения из файла \n %1").arg(chosen));
        return false;
    }
    return ReadLayerFrom(map, layerName, chosen.toStdString(), loaded);
}

bool TLayerExchange::ReadLayerFrom(TObj* map, const std::string& layerName, const std::string& path,
                                   const std::function<void(TObj*)>& loaded) {
    auto* target = dynamic_cast<TF20Map*>(map);
    TPlane* layer = target ? target->FindPlaneByName(layerName) : nullptr;
    if (!layer) return false;
    auto fail = [this](const char* text) {
        prompter_->Message(TUserPrompter::Icon::Warning, Tr("Внимание"), Tr(text));
        return false;
    };
    const QString notDone = Tr("Операция не выполнена ");

    // A map that may not be written (read only, or out of date with its set) says why
    // before anything is read.
    if (const int refused = target->WriteRefusal())
        return Finish(notDone + QStringLiteral("\n") + GetErrorText(refused));
    // The dock map's own records file must open before anything is read.
    if (!target->IsMemoryOnly()) {
        FilePtr own(OpenMapFile(target->GetFileName(), "s", "r"));
        if (!own) return Finish(notDone);
    }
    // A whole write of the set that was cut is undone before the set is read.
    QString told;
    if (!RecoveredWhole(RecoverSetWrites(path), &told)) return Finish(notDone + QStringLiteral("\n") + told);
    if (!told.isEmpty()) prompter_->Message(TUserPrompter::Icon::Warning, Tr("Внимание"), told);
    FilePtr fs(OpenMapFile(path, "s", "ro"));
    FilePtr fm(OpenMapFile(path, "m", "ro"));
    FilePtr fh(OpenMapFile(path, "h", "ro"));
    if (!fs || !fm || !fh) return Finish(notDone);

    TF20SHeader header;
    if (header.Read(fs.get()) != 1) return fail("Операция не выполнена Ошибка чтения ");
    const long recordsSize = FileSizeOf(fs.get());
    const long metricSize = FileSizeOf(fm.get());
    const long semSize = FileSizeOf(fh.get());
    // Every record the header announces must be in the file whole: a set cut short, or
    // a header claiming more than the file holds, is refused before anything is added.
    const long held = std::max(recordsSize, 0L) / kF20SRecordSize - 1;
    if (header.LastNumber < 0 || header.LastNumber > held) return fail("Операция не выполнена Ошибка чтения ");
    const int count = header.LastNumber;

    // Every record is read and checked, with its metric and semantics, before the first
    // object is added: a damaged set adds nothing.
    std::vector<ReadEntry> entries;
    std::vector<unsigned char> chunk;
    for (int first = 0; first < count; first += kRecordChunk) {
        const int n = std::min(kRecordChunk, count - first);
        chunk.resize(size_t(n) * kF20SRecordSize);
        if (!ReadFileAt(fs.get(), long(first + 1) * kF20SRecordSize, chunk.data(), chunk.size()))
            return fail("Операция не выполнена Ошибка чтения ");
        for (int i = 0; i < n; ++i) {
            ReadEntry e;
            e.rec.FromBytes(chunk.data() + size_t(i) * kF20SRecordSize);
            if (Skipped(e.rec)) continue;
            if (!RecordFits(e.rec, metricSize, semSize)) return fail("Операция не выполнена Ошибка чтения ");
            entries.push_back(std::move(e));
        }
    }
    for (ReadEntry& e : entries) {
        if (e.rec.SemLength != 0) {
            e.sem.assign(e.rec.SemLength, '\0');
            if (!ReadFileAt(fh.get(), long(e.rec.SemOffset), e.sem.data(), e.sem.size()))
                return fail("Операция не выполнена Ошибка чтения семантики");
        }
        std::vector<unsigned char> raw(e.rec.MetricLength);
        if (!ReadFileAt(fm.get(), long(e.rec.MetricOffset), raw.data(), raw.size()))
            return fail("Операция не выполнена Ошибка чтения метрики");
        e.points.resize(raw.size() / 8);
        for (size_t i = 0; i < e.points.size(); ++i) e.points[i] = bytecodec::GetF64(raw.data() + i * 8);
    }

    // Points are carried over to the map's axial meridian when the set has another one.
    const TParamMap* param = target->Param;
    const double meridian = param ? param->AxialMeridian : header.AxialMeridian;
    const bool convert = param && header.AxialMeridian != meridian;
    if (convert) {
        const TMapFrame& f = target->Frame;
        for (ReadEntry& e : entries) {
            for (size_t i = 0; i + 1 < e.points.size(); i += 2) {
                double b = 0, l = 0, x = 0, y = 0;
                MapFrameToGeo(e.points[i], e.points[i + 1], header.AxialMeridian, param->Projection, param->Ellipsoid,
                              f.X0, f.Y0, f.Sin, f.Cos, b, l);
                GeoToMapFrame(b, l, meridian, param->Projection, param->Ellipsoid, f.X0, f.Y0, f.Sin, f.Cos, x, y);
                e.points[i] = x;
                e.points[i + 1] = y;
            }
        }
    }

    // The objects are numbered in file order first, so that the links of each can be
    // carried over to the new numbers before it is stored.
    std::vector<TVObj*> added;
    std::map<int, int> table;
    for (ReadEntry& e : entries) {
        TVObj* obj = target->Type == kObjUserMap ? new TOtoObj : new TVObj;
        TF20SObjRec::ToObject(e.rec, *obj);
        obj->Number = -1;
        obj->Code2 = layer->GetCode();
        obj->MetricOffset = obj->SemOffset = 0;
        obj->MetricLength = obj->SemLength = 0;
        if (!layer->Insert(obj, -1)) {
            delete obj;
            added.push_back(nullptr);
            continue;
        }
        table[e.rec.Number] = obj->Number;
        added.push_back(obj);
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        TVObj* obj = added[k];
        if (!obj) continue;
        ReadEntry& e = entries[k];
        if (convert) TakeExtentOfPoints(*obj, e.points);
        bool group = false, linked = false;
        const std::string text = RenumberLinks(MakeWorkingText(e.sem), table, &group, &linked);
        if (!group) obj->LinkFlags &= uint8_t(~(kHeadBit | kMemberBit));
        if (!linked) obj->LinkStatus = '0';
        const std::string sem = StoredText(text);
        if (obj->WriteNew(e.points.data(), int(e.points.size() * 8), sem, int(sem.size())) != 1) {
            // What could not be stored leaves the layer again, with everything after it.
            for (size_t j = k; j < added.size(); ++j)
                if (added[j]) layer->Remove(layer->IndexOf(added[j]), true);
            return Finish(notDone);
        }
        if (int64_t(e.rec.MetricLength) > layer->MaxMetric) layer->MaxMetric = int32_t(e.rec.MetricLength);
        obj->ExtendBounds(obj->Extent, true);
        if (loaded) loaded(obj);
    }
    return Finish(Tr("Операция выполнена "));
}

bool TLayerExchange::Finish(const QString& text) {
    if (beforeResult) beforeResult();
    prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "), text);
    return true;
}

namespace {

QString SetFilter() {
    return Tr("Пользовательские карты ОТО") + QStringLiteral("(*.ppc);;") + Tr("Карты пользовательских данных ") +
           QStringLiteral("(*.pvc)");
}

}  // namespace

bool TLayerExchange::RefusedMap(TObj* map, const TPlane* plane) {
    if (map && map->Type == kObjUserMap) return false;
    // Only a tactical user map's layers make a tactical set: a user data map's or a
    // sheet's objects are of another classifier.
    auto* m = dynamic_cast<TMap*>(map);
    prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "),
                       Tr("Слой «%1» карты\n %2\nне сохранен: в файл сохраняются только слои пользовательских "
                          "карт ОТО (*.ppc)")
                           .arg(plane ? FromCp1251(plane->GetName()) : QString(),
                                m ? FromPath(m->GetFileName()) : QString()));
    return true;
}

QString TLayerExchange::AskSetName(TObj* map, const QString& proposed) {
    agreed_.clear();
    // The set is the one the name gives, the name kept whole ("u3.txt" gives u3.txt.ppc,
    // "u2.hpc" the set u2.ppc); the question before a replacement names its files as they
    // lie on disk. None is asked about for a set that is then refused: a user data map's,
    // or one another map holds.
    auto* own = dynamic_cast<TF20Map*>(map);
    const auto filesOf = [own](const QString& chosen) {
        const QString set = TCreatUserMap::DerivedName(chosen, QStringLiteral("ppc"), false);
        if (!set.endsWith(QLatin1String(".ppc"), Qt::CaseInsensitive)) return QStringList();
        const QStringList files = TCreatUserMap::SetFilesOf(set, QString(), false);
        if (TSetHold::RefuseReplacing(QFile::encodeName(files.value(1)).toStdString(), own ? own->Hold.get() : nullptr) !=
            0)
            return QStringList();
        return files;
    };
    const QString chosen = prompter_->SaveFileNameOf(Tr("Сохранить файл"), proposed, SetFilter(), filesOf, &agreed_);
    if (chosen.isEmpty()) return chosen;
    const QString set = TCreatUserMap::DerivedName(chosen, QStringLiteral("ppc"), false);
    if (set.isEmpty()) prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "), NoBaseNameText(chosen));
    return set;
}

int TLayerExchange::SaveLayer(TObj* map, TPlane* plane) {
    auto* source = dynamic_cast<TMap*>(map);
    if (!source || !plane) return 0;
    if (RefusedMap(map, plane)) return 0;
    const QString folder = QFileInfo(FromPath(source->GetFileName())).absolutePath();
    const QString proposed =
        folder + QStringLiteral("//") + FromCp1251(ProposedName(plane->GetName()));
    const QString name = AskSetName(map, proposed);
    if (name.isEmpty()) return 0;
    return SaveLayerTo(map, plane, name.toStdString());
}

int TLayerExchange::SaveAllLayers(TObj* map) {
    auto* source = dynamic_cast<TMap*>(map);
    if (!source) return 0;
    if (RefusedMap(map, nullptr)) return 0;
    const QString name = AskSetName(map, FromPath(source->GetFileName()));
    if (name.isEmpty()) return 0;
    std::vector<TPlane*> planes;
    for (int i = 0; i < source->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(source->At(i))) planes.push_back(plane);
    return SaveLayersTo(map, planes, name.toStdString());
}

int TLayerExchange::SaveLayerTo(TObj* map, TPlane* plane, std::string path) {
    if (!plane) return 0;
    return SaveLayersTo(map, {plane}, std::move(path));
}

int TLayerExchange::SaveLayersTo(TObj* map, const std::vector<TPlane*>& planes, std::string path) {
    auto* source = dynamic_cast<TMap*>(map);
    if (!source || planes.empty()) return 0;
    if (RefusedMap(map, planes.size() == 1 ? planes.front() : nullptr)) return 0;
    const QString shown = FromPath(path);
    if (!shown.endsWith(QLatin1String(".ppc"), Qt::CaseInsensitive)) {
        // A layer is written as a tactical user map only: a user data map's name (the
        // second filter) would otherwise end the command with nothing written and no word.
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "),
                           Tr("Слой записывается только в пользовательскую карту ОТО (*.ppc): файл %1 не записан")
                               .arg(shown));
        return 0;
    }
    QString reason;
    auto failed = [&](int code) {
        QString text = Tr("Ошибка записи в файл \n %1").arg(shown);
        if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "), text);
        return code;
    };
    auto systemReason = [] { return errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString(); };

    // The new set is written whole under temporary names beside the chosen one and put
    // in place only then: a set of that name (the map's own, say) is replaced whole or
    // not at all.
    // The files of a set there are replaced under the names they have, whatever their
    // case, and those the save dialog did not confirm only after a question naming them.
    const char letters[] = {'p', 's', 'm', 'h'};
    QStringList finals;
    for (char letter : letters) {
        const std::string name = SetMemberOnDisk(path, letter);
        if (name.empty()) return failed(kErrOpenFile);
        finals << FromPath(name);
    }
    // Nor over a file a window shows that is no set's (a region's passport, a raster's
    // world file, a document).
    QString held;
    if (const int refused = RefuseWritingOverHeldFiles(finals, &held)) {
        agreed_.clear();
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral(" "), ShownSetRefusalText(refused, held));
        return 0;
    }
    const QStringList agreed = agreed_;
    agreed_.clear();
    if (!AllAgreed(finals, agreed) && !ConfirmReplacing(prompter_, finals, shown)) return 0;
    // A set another window holds is not written over; the map's own set is, while the
    // map is up to date with it.
    auto* own = dynamic_cast<TF20Map*>(map);
    TOutputSet set;
    // Why the set's files failed: the file and the system's reason.
    auto setReason = [&] { return set.ErrorFile() + QStringLiteral(": ") + set.ErrorText(); };
    auto writeReason = [&] { return set.NoteFailedWrite() ? setReason() : systemReason(); };
    if (!set.Create(finals, own ? own->Hold.get() : nullptr, SaveWriteLimit())) {
        reason = setReason();
        return failed(kErrWriteFile);
    }
    // The set's own streams: closed, synced and put in place by its commit.
    FILE* files[4] = {};
    errno = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(files[i] = set.Open(i))) {
            reason = setReason();
            return failed(kErrOpenFile);
        }
    }
    FILE* fs = files[1];
    FILE* fm = files[2];
    FILE* fh = files[3];
    TCreatUserMap creator(prompter_);
    if (!creator.WriteEmptySet(source, fs, fm, fh, files[0])) {
        reason = writeReason();
        return failed(kErrWriteFile);
    }
    TF20SHeader header;
    if (header.Read(fs) != 1) return failed(kErrReadFile);
    int last = std::max(0, header.LastNumber);

    // The plan: every object that is written, with its new number, in writing order.
    // The set has a frame of its own; the frame objects of the layers are not copied,
    // or every save and open would add one more.
    std::vector<SaveEntry> plan;
    std::vector<const TVObj*> taken;
    for (TPlane* plane : planes) {
        for (int i = 0; i < plane->Size(); ++i) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(i));
            if (!obj || obj->Number == 0 || obj->MetricLength == 0 || obj->Deleted) continue;
            if (TF20SObjRec::CodeToNumber(obj->Code) == kFrameCode) continue;
            if (std::find(taken.begin(), taken.end(), obj) != taken.end()) continue;
            if (obj->LinkFlags & (kHeadBit | kMemberBit)) {
                std::vector<SaveEntry> group = PlanGroup(obj, last, taken);
                if (!group.empty()) {
                    last = group.back().number;
                    for (SaveEntry& e : group) plan.push_back(std::move(e));
                    if (std::find(taken.begin(), taken.end(), obj) != taken.end()) continue;
                }
            }
            // An ungrouped object, or a group object whose group cannot be made out, goes
            // alone; its group item then names nothing that is written and is dropped.
            std::vector<double> points = MetricOf(*obj);
            if (points.empty()) continue;
            taken.push_back(obj);
            plan.push_back({obj, ++last, std::move(points)});
        }
    }
    std::map<int, int> table;
    for (const SaveEntry& e : plan) table[e.source->Number] = e.number;
    errno = 0;
    const int r = WritePlan(plan, table, fs, fm, fh);
    if (r != 1) {
        reason = writeReason();
        return failed(r);
    }
    if (!set.Commit()) {
        reason = setReason();
        return failed(kErrWriteFile);
    }

    // What the saved layers hold is in a file now.
    if (auto* kept = dynamic_cast<TF20Map*>(map)) {
        if (planes.size() == 1)
            kept->KeptLayers.Keep(*planes.front());
        else
            kept->KeptLayers.KeepAll(*kept);
    }
    const QString what = planes.size() == 1 ? Tr("Слой «%1» сохранен в файл").arg(FromCp1251(planes.front()->GetName()))
                                            : Tr("Слои карты сохранены в файл");
    prompter_->Message(TUserPrompter::Icon::Information, QStringLiteral(" "),
                       what + QStringLiteral("\n ") + finals.front() + QStringLiteral("\n") +
                           Tr("Записано объектов: %1").arg(plan.size()));
    return 1;
}

bool TLayerExchange::KeepChanges(TObj* obj) {
    auto* map = dynamic_cast<TF20Map*>(obj);
    if (!map || map->Type != kObjUserMap) return true;
    const TKeptLayers::Changes changes = map->KeptLayers.ChangedLayers(*map);
    if (!changes.Any()) return true;
    QStringList lines;
    for (const TPlane* plane : changes.layers) lines << Tr("  слой «%1»").arg(FromCp1251(plane->GetName()));
    for (const std::string& name : changes.goneLayers) lines << Tr("  удален слой «%1»").arg(FromCp1251(name));
    // A map that lives in memory under a bare name (the operational map) has no file to
    // name: its title names it.
    QString name = FromPath(map->GetFileName());
    if (!name.contains(QLatin1Char('/')) && !map->Title.empty()) name = FromCp1251(map->Title);
    const QString text =
        Tr("В пользовательской карте\n %1\nесть изменения, не сохраненные в файл:\n%2\nСохранить слои в файл?")
            .arg(name, lines.join(QLatin1Char('\n')));
    // Without a box of its own a prompter answers Yes or No: the first or the second.
    enum { kEachLayer, kWithoutSaving, kOneSet, kCancel };
    const QStringList buttons = {Tr("Сохранить в файл "), Tr("Закрыть без сохранения"), Tr("Сохранить в один файл"),
                                 Tr("Отмена")};
    switch (prompter_->Choose(Tr("ТЕРВАН"), text, buttons, kCancel)) {
    case kEachLayer:
        for (TPlane* plane : changes.layers)
            if (SaveLayer(map, plane) != 1) return false;
        return true;
    case kWithoutSaving:
        return true;
    case kOneSet:
        return SaveAllLayers(map) == 1;
    default:
        return false;
    }
}

int TLayerExchange::WriteGroup(TVObj* o, int* lastNumber, FILE* records, FILE* metric, FILE* semantics) {
    if (!o || !lastNumber) return 1;
    std::vector<const TVObj*> taken;
    std::vector<SaveEntry> plan = PlanGroup(o, *lastNumber, taken);
    if (plan.empty()) return 1;
    std::map<int, int> table;
    for (const SaveEntry& e : plan) table[e.source->Number] = e.number;
    const int r = WritePlan(plan, table, records, metric, semantics);
    if (r != 1) return r;
    *lastNumber = plan.back().number;
    return 1;
}
