/*
 * Turns the numeric parameters of a model node into display strings. FillParamRows drives the
 * work: it picks the parameter block and the names by node type, then hands each value to the
 * matching text function. The functions for codes each keep a constant table and share Lookup,
 * which searches it and passes the row it finds to Tr. Nothing but those tables is kept between
 * calls.
 */
#include "inspect/mapparamtext.h"

#include <QCoreApplication>

#include "geodesy/geodetic.h"
#include "model/cp1251.h"
#include "model/pathtext.h"
#include "model/tmap.h"
#include "model/tobj.h"
#include "model/tparammap.h"
#include "model/treg.h"

namespace {

// Texts passed here are looked up under the single context "QViewParamMap", so their translations
// must be filed under it; without one, translate returns the text unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("QViewParamMap", text); }

struct CodeText {
    int code;
    const char* text;
};

// The last row of every table is the text of any code not listed.
template <size_t N>
QString Lookup(const CodeText (&table)[N], int code) {
    // The last row takes part in the search too, so code -1 matches it directly, and an unlisted
    // code reaches the same text through the return below. In EllipsoidText 9 gives "WGS-84",
    // while 5 finds no row and gives the one marked -1. New rows therefore go above the last.
    for (const CodeText& row : table)
        if (row.code == code) return Tr(row.text);
    return Tr(table[N - 1].text);
}

}  // namespace

QString EllipsoidText(int code) {
    static const CodeText table[] = {
        {1, "Красовского,1942 г."},
        {6, "Эвереста"},
        {9, "WGS-84"},
        {20, "ПЗ-90"},
        {-1, "Тип эллипсоида не установлен"},
    };
    return Lookup(table, code);
}

QString ProjectionText(int code) {
    // 0 has to be caught ahead of the table, where it would find no row and come out as an unknown
    // projection.
    if (code == 0) return QString();
    // UTM is a name, not a phrase: it is not translated.
    if (code == 15) return QStringLiteral("UTM");
    static const CodeText table[] = {
        {1, "Проекция Гаусса-Крюгера"},
        {2, "Меркатора, нормальная цилиндрическая"},
        {3, "Меркатора, поперечная цилиндрическая"},
        {7, "Равноугольная коническая для топокарт"},
        {8, "Поликоническая видоизмененная"},
        {9, "Универсальная равноугольная"},
        {10, "Равноугольная коническая для обзорных карт"},
        {11, "Равноугольная  азимутальная "},
        {12, "Равноугольная азимутальная (стереографическая) "},
        {13, "Равноугольная  цилиндрическая "},
        {-1, "Вид проекции неизвестен"},
    };
    return Lookup(table, code);
}

QString CoordSystemText(int code) {
    static const CodeText table[] = {
        {1, "Система координат 1942 года"},
        {2, "Система координат приобора"},
        {3, "Система координат местная"},
        {33, "Система координат 1963 года"},
        {34, "Система координат 1995 года"},
        {-1, "Система координат неизвестна"},
    };
    return Lookup(table, code);
}

QString MapTypeText(int type) {
    static const CodeText table[] = {
        {kObjVectorMap, "Векторная карта"},
        {kObjMatrix, "Матрица высот"},
        {kObjRaster, "Растровая карта"},
        {kObjUserMap, "Пользовательская карта"},
        {kObjRegion, "Район карт"},
        {-1, "Тип карты не определен"},
    };
    return Lookup(table, type);
}

QString AxialMeridianText(double radians) {
    int d = 0, m = 0, s = 0, ms = 0;
    RadToDms(radians, d, m, s, ms);
    return QStringLiteral("%1%2 %3%4 %5%6%7")
        .arg(d)
        .arg(QChar(0x00B0))
        .arg(m)
        .arg(QLatin1Char('\''))
        .arg(s)
        .arg(QLatin1Char('\''))
        .arg(QLatin1Char('\''));
}

QString NominalScaleText(int32_t scale) { return QString::number(double(scale), 'f', 2); }

MapParamRows FillParamRows(const TObj* map) {
    MapParamRows rows;
    if (!map) return rows;
    rows.mapType = MapTypeText(map->Type);
    const TParamMap* param = nullptr;
    switch (map->Type) {
        case kObjVectorMap:
        case kObjRaster:
        case kObjUserMap:
            // Type and class must agree: if the cast fails, param stays null and the map type
            // remains the only row filled.
            if (const auto* m = dynamic_cast<const TMap*>(map)) {
                param = m->Param;
                rows.name = FromCp1251(m->GetName());
                rows.title = FromCp1251(m->GetTitle());
                rows.file = PathText(m->GetFileName());
            }
            break;
        case kObjRegion:
            if (const auto* r = dynamic_cast<const TReg*>(map)) {
                // A region's parameters are part of the object, so param is set whenever the cast
                // succeeds; a map holds a pointer, and a null one skips the whole block below.
                param = &r->Param;
                rows.title = Tr("Район карт");
                rows.file = PathText(r->GetFileName());
            }
            break;
        default:
            break;
    }
    if (param) {
        rows.scale = NominalScaleText(param->NominalScale);
        rows.meridian = AxialMeridianText(param->AxialMeridian);
        rows.ellipsoid = EllipsoidText(param->Ellipsoid);
        rows.projection = ProjectionText(param->Projection);
        rows.coordSystem = CoordSystemText(param->CoordSystem);
    }
    return rows;
}
