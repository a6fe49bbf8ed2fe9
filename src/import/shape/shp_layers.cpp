// Layer coordinate systems, the predefined layers of NAME_SLOI.TXT and the layer
// settings file (ini format, array "MySettings").

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "import/shape/shp_dialogs.h"
#include "import/shape/shp_f20s.h"
#include "model/cp1251.h"
#include "model/userfiles.h"

namespace {

// Groups the entries of the settings file. The writing and the reading methods both open this
// array, so a changed name would make existing files look empty. QSettings counts from 1 in the
// file and from 0 in setArrayIndex: index 0 is stored under "1\name_Shapefile".
const char* const kArray = "MySettings";

// The leading decimal digits of text from position `from`; 0 when there are none.
int LeadingNumber(const QByteArray& text, int from) {
    int value = 0;
    // Four digits at most are taken, so the value stays within 9999 and cannot overflow. "37N"
    // gives 37, the loop stopping at the letter.
    for (int i = from; i < text.size() && i < from + 4; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// LeadingNumber gives 0 both for a written zero and for no digits at all; this check tells the two
// apart.
bool HasLeadingDigit(const QByteArray& text, int from) {
    return from < text.size() && text[from] >= '0' && text[from] <= '9';
}

// The path part of a "name_Shapefile" value: the text before its last "=" (the object
// code after it never holds one; a folder name may).
QString EntryPath(const QString& value) {
    const int eq = value.lastIndexOf('=');
    return eq < 0 ? value : value.left(eq);
}

// The UTM zone number of a layer's zone in Gauss-Kruger numbering, and back.
int UtmFromZone(int zone) {
    // Zone 7 becomes UTM 37 and zone 31 becomes UTM 1.
    return zone < 31 ? zone + 30 : zone - 30;
}
// Undoes UtmFromZone for numbers 1 to 60: 37 gives 7, 1 gives 31, 30 gives 60. Zero, which a
// failed toInt also yields, and negative numbers give 0.
int ZoneFromUtm(int u) {
    if (u > 30) return u - 30;
    if (u > 0) return u + 30;
    return 0;
}

}  // namespace

// Drops the folder and the last extension only, so "a.b.shp" gives "a.b". Settings entries and
// predefined layers are matched by this name, so files of one name in different folders share an
// entry.
QString shp_f20s::LayerBaseName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

// Fills the record from the projection text, or leaves it wholly unchanged when no known spheroid
// is found. Ellipsoid 1 is Krassowsky and 9 is WGS 84; projection 0 is latitude and longitude, 1
// Gauss-Kruger, 15 UTM, and -1 a projected system not recognised here.
void shp_f20s::ParsePrjText(const QByteArray& text, TShpLayer& layer) {
    const int spheroid = text.indexOf("SPHEROID[");
    if (spheroid < 0) return;
    const int comma = text.indexOf(',', spheroid);
    if (comma < 0) return;
    // The 9 skips the length of "SPHEROID[". The slice still has its quotes, which is why the
    // names below are searched for and not compared whole.
    const QByteArray spheroidName = text.mid(spheroid + 9, comma - spheroid - 9);
    int e = -1;
    if (spheroidName.contains("Krassowsky 1940") || spheroidName.contains("Krasovsky_1940") ||
        spheroidName.contains("Krassowsky_1940"))
        e = 1;
    else if (spheroidName.contains("WGS") && spheroidName.contains("84"))
        e = 9;
    // A spheroid the converter does not know leaves the system unknown, so the input
    // dialog offers one instead of another layer's ellipsoid being taken.
    if (e < 0) return;

    // Stays 0 when the text names no projected system, meaning plain latitude and longitude.
    int p = 0;
    // Starting from the present zone keeps it for the systems whose text gives none.
    int zone = layer.zone;
    const int projcs = text.indexOf("PROJCS[");
    if (projcs >= 0) {
        const int end = text.indexOf(',', projcs);
        const QByteArray name = end < 0 ? QByteArray() : text.mid(projcs + 7, end - projcs - 7);
        const int utm = name.indexOf("UTM_Zone_");
        const int gk = name.indexOf("GK_Zone_");
        if (utm >= 0 && HasLeadingDigit(name, utm + 9)) {
            p = 15;
            // The converter keeps six-degree zones in Gauss-Kruger numbering, so "UTM_Zone_37N" is
            // stored as zone 7.
            zone = ZoneFromUtm(LeadingNumber(name, utm + 9));
        } else if (gk >= 0 && !name.contains("3_Degree")) {
            // Three-degree zones are not the six-degree zones the converter numbers.
            p = 1;
            // The number is already in the converter's own numbering and needs no conversion:
            // "GK_Zone_7" gives 7.
            zone = LeadingNumber(name, gk + 8);
        } else {
            p = -1;
        }
    } else if (text.contains("PCS[")) {
        p = -1;
    }
    layer.ellipsoid = e;
    layer.projection = p;
    layer.zone = zone;
    // Set even when the projection is -1, so a record in state 1 may still lack a usable
    // projection. ClassifyInputFiles therefore judges by the projection and not by the state.
    layer.state = 1;
}

void shp_f20s::ReadPrjFiles(const QStringList& files) {
    // Records run parallel to the file list by index. The vector is only ever grown here, so it
    // may hold more records than there are files, and the loops elsewhere check both sizes.
    if (layers.size() < std::size_t(files.size())) layers.resize(std::size_t(files.size()));
    for (int j = 0; j < files.size(); ++j) {
        TShpLayer& layer = layers[std::size_t(j)];
        layer.fileName = files[j];
        const QFileInfo info(files[j]);
        const QString stem = info.absolutePath() + "/" + info.completeBaseName() + ".";
        QFile prj(stem + "prj");
        // Where the file system tells letter case apart, the upper-case extension has to be tried
        // separately.
        if (!prj.exists()) prj.setFileName(stem + "PRJ");
        // Without a readable projection file the layer keeps its former system; only its file name
        // has been set.
        if (!prj.open(QIODevice::ReadOnly)) continue;
        // Reads no more than 1 MiB, so a huge file under this name cannot fill the memory.
        ParsePrjText(prj.read(1 << 20), layer);
    }
}

QString shp_f20s::PredefinedEntry(const QString& baseName) const {
    if (baseName.isEmpty()) return {};
    const QString key = baseName + "=";
    // A hit may be the tail of a longer name: looking for "ROAD=" also finds "RAILROAD=". Such
    // hits are passed over and the search goes on one character further.
    for (int at = layerTable.indexOf(key); at >= 0; at = layerTable.indexOf(key, at + 1)) {
        // Only a whole name counts: the entry starts the file or follows the "*" of the
        // previous one (white space between them allowed).
        int before = at - 1;
        while (before >= 0 && layerTable[before].isSpace()) --before;
        if (before >= 0 && layerTable[before] != '*') continue;
        // The entry returned starts with the name and its "=" and ends before the next "*", or at
        // the end of the table for the last entry.
        const int star = layerTable.indexOf('*', at);
        return star < 0 ? layerTable.mid(at) : layerTable.mid(at, star - at);
    }
    return {};
}

// Opens and closes the array itself, so it must be called while no array is open on the same
// object; otherwise its keys would be looked up inside the open one.
int shp_f20s::SettingsEntryCount(QSettings& settings) {
    const int claimed = settings.beginReadArray(kArray);
    settings.endArray();
    // Every entry takes a line of its own in the file ("1\\name_Shapefile=..."): a
    // count beyond what the file can hold is a damaged file, not a reason to look up
    // entries that are not there.
    const qint64 room = QFileInfo(settings.fileName()).size() / kMinSettingsEntryBytes;
    if (claimed <= room) return std::max(0, claimed);
    // The count is asked for again for each layer, so the file name is remembered and the damage
    // is reported once.
    if (!refusedSettings.contains(settings.fileName())) {
        refusedSettings << settings.fileName();
        Report(tr("Файл настроек %1 поврежден: в нем не может быть %2 записей, читаются первые %3")
                   .arg(settings.fileName())
                   .arg(claimed)
                   .arg(room));
    }
    // The cast cannot lose digits: room is smaller than claimed here, and claimed is an int.
    return int(room);
}

// Returns the zero-based index of the first entry with this base name, or -1; later entries of the
// same name are not reached. The array is closed again on return, so the caller has to open it and
// set the index before reading values.
int shp_f20s::FindSettingsEntry(QSettings& settings, const QString& baseName) {
    const int n = SettingsEntryCount(settings);
    settings.beginReadArray(kArray);
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        settings.setArrayIndex(i);
        if (LayerBaseName(EntryPath(settings.value("name_Shapefile").toString())) == baseName) found = i;
    }
    settings.endArray();
    return found;
}

// Numbers repeated names so that their entries do not overwrite each other. For the fields NAME,
// CODE, NAME the keys end in "NAME", "CODE" and "NAME#2"; a first nameless field ends in "#1".
// Reader and writer must pass the whole list in the same order, as the number depends on the
// fields before.
QString shp_f20s::FieldSettingsKey(const QStringList& names, int i) {
    const QString name = names.value(i).simplified();
    int number = 1;
    for (int j = 0; j < i && j < names.size(); ++j)
        if (names[j].simplified() == name) ++number;
    QString key = QStringLiteral("attr_Shapefile_") + name;
    if (name.isEmpty() || number > 1) key += QLatin1Char('#') + QString::number(number);
    return key;
}

// Needs an array opened for writing by the caller. Only the path and the coordinate system come
// from the layer's record; object code, kind, field codes and height come from members shared by
// all layers, so the entry has to be written before another layer replaces them.
void shp_f20s::WriteSettingsEntry(QSettings& settings, int index, int k) {
    const TShpLayer& layer = layers[std::size_t(k)];
    settings.setArrayIndex(index);
    settings.setValue("name_Shapefile", QFileInfo(layer.fileName).absoluteFilePath() + "=" + objCode);
    settings.setValue("xar_loc", QString(QChar::fromLatin1(xarLoc[0])));
    settings.setValue("elipsoid", layer.ellipsoid);
    settings.setValue("tip_proj", layer.projection);
    // The file holds the UTM number, 37 for zone 7; the readers turn it back with ZoneFromUtm.
    if (layer.projection == 15) settings.setValue("zona_UTM", UtmFromZone(layer.zone));
    for (int i = 0; i < dbfFieldCount && i < dbfFieldNames.size(); ++i) {
        const TDbfField& field = dbfFields[std::size_t(i)];
        // Fields with no code and system fields get no key, and SettleLayer leaves a field's code
        // alone when its key is absent.
        if (field.code == 0 || KindOf(field) == FieldKind::kSystem) continue;
        const QString name = dbfFieldNames[i].simplified();
        settings.setValue(FieldSettingsKey(dbfFieldNames, i),
                          (name + "=" + QString::number(dbfFields[std::size_t(i)].code)).simplified());
    }
    // The prefix is written even when the height is empty; SettleLayer looks for it before taking
    // the rest as the height.
    settings.setValue("attr_Shapefile_Max_h", "Max_h=" + maxHeight);
}

bool shp_f20s::SettingsWritten(QSettings& settings) {
    // QSettings writes lazily, so the status tells about write errors only after a sync.
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    Report(tr(" Ошибка записи файла ") + settingsPath + tr("  Преобразование не выполнено"));
    return false;
}

// Asks about each layer that is not predefined and writes the answers as a new file. Returns 0
// when the file is written, and -1 on a refused path, a stop by the user or a failed write.
int shp_f20s::WriteNewSettings(const QStringList& files, TShpDialogs& dialogs) {
    // Not over a file the program shows (a member of a map set a window shows, a region's
    // passport, a raster's world file, a document): the map would no longer open.
    int refused = refuseOutput ? refuseOutput(settingsPath) : 0;
    if (refused == 0) refused = RefuseWritingOverShownSet(settingsPath);
    if (refused != 0) {
        Report(ShownSetRefusalText(refused, settingsPath));
        return -1;
    }
    // The new file replaces an old one of the name whole: its keys are dropped here and
    // the settings class writes the file beside it and renames it over it, so a write
    // that fails leaves the old file.
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.clear();
    settings.beginWriteArray(kArray);
    // Counts entries written, not files, so skipped layers leave no gaps in the array.
    int n = 0;
    for (int j = 0; j < files.size(); ++j) {
        if (IsPredefined(LayerBaseName(files[j]))) continue;
        // Cleared before every dialog, so that a stop left from an earlier one is not taken for
        // this one's answer.
        dialogAnswer = 0;
        const int r = dialogs.LayerSettings(*this, files[j]);
        if (r == 1) {
            if (dialogAnswer == -1) {
                // The array was opened without a size, so endArray is what stores the entry count.
                // It must come before the sync, or the kept answers would have no count in the
                // file.
                settings.endArray();
                // The answers given before are kept for the next run, or the user is
                // told that they are not.
                if (!SettingsWritten(settings)) return -1;
                Protocol(
                    {tr("Пограмма завершена оператором  "), tr("\n Преобразование завершено"), kRuleLine});
                return -1;
            }
            WriteSettingsEntry(settings, n, j);
            // A result of 0 reaches neither branch: the layer gets no entry and no note.
            ++n;
        } else if (r < 0) {
            NoteUnsettledLayer(files[j], r);
        }
    }
    settings.endArray();
    return SettingsWritten(settings) ? 0 : -1;
}

// The shape type and the refusal text are members describing the layer last handled, so this must
// be called before another layer is opened. The value -2 is the one PrepareLayerSettings gives for
// a shape type it does not take.
void shp_f20s::NoteUnsettledLayer(const QString& path, int prepared) {
    if (prepared == -2) {
        Protocol({path + tr(" - шейпфайл содержит коды шейпов ") + QString::number(shapeType)});
        unreadLayers << UnreadLayerLine(path, TypeNotConverted(shapeType));
    } else {
        unreadLayers << UnreadLayerLine(path, dbfRefusal);
    }
}

int shp_f20s::CompleteFromSettings(const QStringList& files, TShpDialogs& dialogs) {
    // Pass 1: the records of layers found in the file or in NAME_SLOI.TXT.
    for (int j = 0; j < files.size() && j < int(layers.size()); ++j) {
        TShpLayer& layer = layers[std::size_t(j)];
        const QString base = LayerBaseName(files[j]);
        if (IsPredefined(base)) {
            // Predefined layers are taken as WGS 84 latitude and longitude, replacing whatever a
            // projection file gave.
            layer.ellipsoid = 9;
            layer.projection = 0;
            layer.state = 1;
            continue;
        }
        if (settingsPath.isEmpty()) continue;
        QSettings settings(settingsPath, QSettings::IniFormat);
        const int i = FindSettingsEntry(settings, base);
        // A record already in state 1 keeps its system; the settings entry does not override it.
        if (i < 0 || layer.state == 1) continue;
        settings.beginReadArray(kArray);
        settings.setArrayIndex(i);
        layer.ellipsoid = settings.value("elipsoid").toInt();
        layer.projection = settings.value("tip_proj").toInt();
        if (layer.projection == 15) layer.zone = ZoneFromUtm(settings.value("zona_UTM").toInt());
        settings.endArray();
    }

    // Pass 2: the layers still unknown are asked about; each answer is appended.
    std::unique_ptr<QSettings> settings;
    // The settings object is created at the first layer that needs a question, so without
    // questions this pass neither opens nor writes the file.
    int next = 0;
    for (int j = 0; j < files.size() && j < int(layers.size()); ++j) {
        TShpLayer& layer = layers[std::size_t(j)];
        if (layer.state != -1) continue;
        if (!settings) {
            settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
            // New entries go after the existing ones: with three in the file, next is 3 and the
            // new entry is stored as number 4.
            next = SettingsEntryCount(*settings);
        }
        dialogAnswer = 0;
        const int r = dialogs.LayerSettings(*this, files[j]);
        if (r == 1) {
            if (dialogAnswer == -1) {
                if (!SettingsWritten(*settings)) return -1;
                Protocol({tr("Программа завершена"), tr("\n Преобразование завершено"), kRuleLine});
                return -1;
            }
            // Opened without a size, the array gets its count from the highest index set before
            // endArray, here next + 1. The earlier entries stay because nothing clears them.
            settings->beginWriteArray(kArray);
            WriteSettingsEntry(*settings, next, j);
            settings->endArray();
            ++next;
            layer.state = 1;
        } else if (r < 0) {
            // Also a layer whose files cannot be read: the user finds its name here.
            if (r == -1)
                Protocol({files[j] + tr(" - шейпфайл содержит коды шейпов ") + QString::number(shapeType)});
            NoteUnsettledLayer(files[j], r);
        }
    }
    // Nothing was asked when the object is absent, so there is nothing to write.
    if (settings && !SettingsWritten(*settings)) return -1;
    return 0;
}

// Loads the object code, kind and field codes for layer k into the shared members; returns 0 when
// found and -1 otherwise. The shape type and the field lists must already be those of this layer,
// since codes are assigned by field position.
int shp_f20s::SettleLayer(int k, QSettings* settings) {
    if (k < 0 || k >= int(layers.size())) return -1;
    const QString base = LayerBaseName(layers[std::size_t(k)].fileName);
    const QString entry = PredefinedEntry(base);
    // The predefined table comes first, so such a layer needs no settings file and the pointer may
    // be null.
    if (!entry.isEmpty()) {
        const int eq = entry.indexOf('=');
        const int slash = entry.indexOf('/', eq);
        // The object code lies between "=" and the next "/": "ROAD=123/abc" gives "123". With no
        // slash, everything after "=" is taken.
        objCode = slash < 0 ? entry.mid(eq + 1) : entry.mid(eq + 1, slash - eq - 1);
        for (int i = 0; i < dbfFieldCount && i < dbfFieldNames.size(); ++i) {
            const QString& name = dbfFieldNames[i];
            const int us = name.indexOf('_');
            // The field's own name carries the code after its first underscore: "A_12" gives 12,
            // and a name without an underscore is read whole. Text that is not a number gives 0,
            // as does a code beyond 16 bits.
            const uint code = (us < 0 ? name : name.mid(us + 1)).trimmed().toUInt();
            dbfFields[std::size_t(i)].code = code <= 0xFFFF ? uint16_t(code) : 0;
        }
        xarLoc[0] = LayerKind(shapeType);
        xarLoc[1] = '\0';
        return 0;
    }
    if (settings == nullptr) return -1;
    // The search opens and closes the array itself, so it has to run before beginReadArray below.
    const int index = FindSettingsEntry(*settings, base);
    if (index < 0) return -1;
    settings->beginReadArray(kArray);
    settings->setArrayIndex(index);
    ellipsoid = settings->value("elipsoid").toInt();
    projection = settings->value("tip_proj").toInt();
    const QString name = settings->value("name_Shapefile").toString();
    // Split at the last "=", the same rule as in EntryPath, because a folder name may contain one.
    const int eq = name.lastIndexOf('=');
    objCode = eq < 0 ? QString() : name.mid(eq + 1);
    const QString xar = settings->value("xar_loc").toString();
    // An entry without a kind falls back to the one that follows from the shape type.
    xarLoc[0] = xar.isEmpty() ? LayerKind(shapeType) : xar[0].toLatin1();
    xarLoc[1] = '\0';
    // A settings file written before the layer's code page was read names the fields as
    // Windows-1251 reads their bytes.
    QStringList cp1251Names;
    if (!TextInWindows1251())
        for (int i = 0; i < dbfFieldCount; ++i) {
            const TDbfField& f = dbfFields[std::size_t(i)];
            // A dBase field name takes up to 11 bytes and may lack a terminating zero, hence the
            // bounded length.
            cp1251Names << FromCp1251(f.name, int(strnlen(f.name, 11)));
        }
    for (int i = 0; i < dbfFieldCount && i < dbfFieldNames.size(); ++i) {
        QString field = dbfFieldNames[i].simplified();
        QString value = settings->value(FieldSettingsKey(dbfFieldNames, i)).toString();
        // The second lookup runs only if the first found no value naming the field. The list is
        // empty when the layer's text is Windows-1251 already, as both lookups would then use the
        // same names.
        if ((value.isEmpty() || !value.contains(field)) && !cp1251Names.isEmpty()) {
            field = cp1251Names.value(i).simplified();
            value = settings->value(FieldSettingsKey(cp1251Names, i)).toString();
        }
        // A field without a name has an entry of its own too ("=" and the code).
        if (value.isEmpty() || !value.contains(field)) continue;
        const uint code = value.mid(value.indexOf('=') + 1).trimmed().toUInt();
        dbfFields[std::size_t(i)].code = code <= 0xFFFF ? uint16_t(code) : 0;
    }
    const QString height = settings->value("attr_Shapefile_Max_h").toString();
    // A missing or foreign value clears the height, so that of the previous layer does not remain.
    maxHeight = height.contains("Max_h") ? height.mid(height.indexOf('=') + 1) : QString();
    settings->endArray();
    return 0;
}

// Takes the systems from the given file for the layers it lists, replacing what a projection file
// set. Layers without an entry are left untouched.
void shp_f20s::ReadSettingsSystems(const QString& path, const QStringList& files) {
    for (int j = 0; j < files.size() && j < int(layers.size()); ++j) {
        QSettings settings(path, QSettings::IniFormat);
        const int i = FindSettingsEntry(settings, LayerBaseName(files[j]));
        if (i < 0) continue;
        TShpLayer& layer = layers[std::size_t(j)];
        settings.beginReadArray(kArray);
        settings.setArrayIndex(i);
        layer.ellipsoid = settings.value("elipsoid").toInt();
        layer.projection = settings.value("tip_proj").toInt();
        // The zone comes along: the record is known from here on, so the later
        // completing pass leaves it as it is.
        if (layer.projection == 15) layer.zone = ZoneFromUtm(settings.value("zona_UTM").toInt());
        layer.state = 1;
        settings.endArray();
    }
}

QStringList shp_f20s::InputSystems() {
    // The position in this list is the comboIndex of ApplyInputChoice, so the order must match its
    // kSystems table.
    return {"WGS_84, (L,B)", "WGS_84, UTM", "Pulkovo_1942, (L,B)", "Pulkovo_1942, GK"};
}

// Builds one list line per file and returns true if some layer has no known projection.
// settingsMode becomes -1 when no layer is known, 2 when some are and all files are predefined,
// and 1 otherwise.
bool shp_f20s::ClassifyInputFiles(const QStringList& files, QStringList& items) {
    settingsMode = -1;
    items.clear();
    bool allPredefined = true, known = false, unknown = false;
    for (int j = 0; j < files.size() && j < int(layers.size()); ++j) {
        TShpLayer& layer = layers[std::size_t(j)];
        if (IsPredefined(LayerBaseName(files[j])))
            layer.state = 2;
        else
            allPredefined = false;
        QString item = files[j];
        if (layer.projection != -1) {
            known = true;
            // The label is put together from two parts: ellipsoid 9 with projection 15 appends "
            // -- WGS_84, UTM" to the path.
            if (layer.ellipsoid == 9) item += " -- WGS_84, ";
            if (layer.ellipsoid == 1) item += "  -- Pulkovo_1942, ";
            if (layer.projection == 0) item += "(L,B)";
            if (layer.projection == 1) item += "GK";
            if (layer.projection == 15) item += "UTM";
        } else {
            unknown = true;
        }
        items << item;
    }
    if (known) settingsMode = allPredefined ? 2 : 1;
    return unknown;
}

void shp_f20s::ApplyInputChoice(bool withoutAttributes, bool systemOffered, int comboIndex,
                                const QString& zoneText, const QString& outEllipsoidText) {
    if (withoutAttributes) importXar = 0;
    // Pairs of ellipsoid and projection, in the order of InputSystems.
    static const int kSystems[4][2] = {{9, 0}, {9, 15}, {1, 0}, {1, 1}};
    if (systemOffered && comboIndex >= 0 && comboIndex < 4) {
        // Only UTM takes a zone from the dialog. Empty or non-numeric text gives 0, which leaves
        // the layers' zones as they are.
        const int u = kSystems[comboIndex][1] == 15 ? zoneText.trimmed().toInt() : 0;
        // The choice goes to every layer, including those whose system was already known.
        for (TShpLayer& layer : layers) {
            layer.ellipsoid = kSystems[comboIndex][0];
            layer.projection = kSystems[comboIndex][1];
            if (u != 0) layer.zone = u > 30 ? u - 30 : u + 30;
        }
    }
    outEllipsoid = outEllipsoidText.contains("WGS-84") ? 9 : 1;
}

QStringList shp_f20s::CodeItems(const QString& codeText) {
    QStringList items;
    for (const QString& line : codeText.split('\n'))
        if (!line.isEmpty()) items << line;
    return items;
}

// Opens the layer only to learn its shape type, then offers the codes for that kind. Returns -1
// when the files cannot be opened and -2 for a type other than point, line or area; the two output
// arguments are then unchanged.
int shp_f20s::PrepareLayerSettings(const QString& path, QStringList& codeItems, QString& kindWord) {
    if (OpenShapeFiles(path) != 0) return -1;
    // The switch below relies on shapeType still holding its value after the files are closed.
    CloseShapeFiles();
    switch (shapeType) {
        case 1:
            codeItems = CodeItems(pointCodes);
            kindWord = tr("Точечные ");
            break;
        case 3:
            codeItems = CodeItems(lineCodes);
            kindWord = tr("Линейные ");
            break;
        case 5:
            codeItems = CodeItems(areaCodes);
            kindWord = tr("Площадные ");
            break;
        default:
            return -2;
    }
    return 0;
}

char shp_f20s::LayerKind(int32_t type) {
    // Lines give '2' and areas '3'; any other type, points among them, gives '1'.
    return type == 3 ? '2' : type == 5 ? '3' : '1';
}

void shp_f20s::TakeCodeItem(const QString& item) {
    const int sep = item.indexOf(": ");
    QString code = sep < 0 ? item : item.left(sep);
    // The ninth character of the code is the kind, and must be read before the code is shortened.
    // "123456782: Road" gives kind '2' and object code "12345678". A shorter code leaves the kind
    // empty.
    xarLoc[0] = code.size() >= 9 ? code[8].toLatin1() : '\0';
    xarLoc[1] = '\0';
    code.chop(1);
    objCode = code;
}

// Reads the code between the slash and the colon: "DEPTH /12: Depth" gives 12. An item without a
// slash has no characteristic and gives -1; a missing colon, a non-number or a value above 65535
// gives 0.
int shp_f20s::AttributeItemCode(const QString& item) {
    const int slash = item.indexOf('/');
    if (slash < 0) return -1;
    const QString rest = item.mid(slash + 1);
    const int colon = rest.indexOf(':');
    if (colon < 0) return 0;
    bool ok = false;
    const uint code = rest.left(colon).trimmed().toUInt(&ok);
    return ok && code <= 0xFFFF ? int(code) : 0;
}

QString shp_f20s::IdentifyAttribute(const QString& item, const QString& characteristic) {
    // An item that already has a characteristic is returned unchanged, so it has to go through
    // UnidentifyAttribute before it can get another.
    if (item.contains(" /")) return item;
    return item + " /" + characteristic;
}

QString shp_f20s::UnidentifyAttribute(const QString& item) {
    const int slash = item.indexOf('/');
    // Cuts at the first slash; the space that IdentifyAttribute puts before it stays at the end of
    // the result.
    return slash < 0 ? item : item.left(slash);
}
