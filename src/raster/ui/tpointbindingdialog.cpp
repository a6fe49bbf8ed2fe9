/*
 * Moves points between the current point, the rows of a table and the arrays of the reference
 * block, where a code decides which array holds the longitudes. It also takes a typed meridian,
 * checks a block read from a file, words the failures of a fit, and keeps the user's consent to
 * replace files from the choice of the output until the transformation. The meridian is in degrees
 * in the dialog and in radians in the block, so it is converted at each crossing. The functions
 * that move points and settings use the block without a null check, so it must be created first.
 */
#include "raster/ui/tpointbindingdialog.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <algorithm>
#include <cmath>

#include "model/timmap.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"
#include "raster/qsolvem.h"
#include "raster/refpointinput.h"

TPointBindingDialog::TPointBindingDialog(QWidget* parent) : QDialog(parent) {}

TPointBindingDialog::~TPointBindingDialog() = default;

// The cast to the base class needs the full definition of TImMap, which the header only declares.
QVector<TObj*> TPointBindingDialog::ShownHere() const {
    if (!rastrMap) return {};
    return {static_cast<TObj*>(rastrMap)};
}

QString TPointBindingDialog::ChooseOutput(TUserPrompter& ask, const QString& title, const QString& proposed,
                                          const QString& filter) {
    const QVector<TObj*> here = ShownHere();
    // Holds its own copy of the shown maps. A refused name yields an empty list, so the chooser
    // has nothing to ask about.
    const auto filesOf = [here](const QString& chosen) {
        return TransformedOutputRefusal(chosen, here).isEmpty() ? TransformedOutputFiles(chosen)
                                                                : QStringList();
    };
    QStringList agreed;
    const QString name = ask.SaveFileNameOf(title, proposed, filter, filesOf, &agreed);
    // A cancelled choice leaves the earlier consent as it was.
    if (!name.isEmpty()) agreedOutput_ = agreed;
    return name;
}

bool TPointBindingDialog::OutputReplacingAgreed(TUserPrompter& ask, const QString& outName) {
    // A file that has come since the choice, or a name typed into the field, is asked about.
    const QStringList files = TransformedOutputFiles(outName);
    // The question is asked only when the consent falls short, and its answer is not added to
    // agreedOutput_.
    return AllAgreed(files, agreedOutput_) || ConfirmReplacing(&ask, files);
}

// The dot counts only behind the last separator of either kind. In "maps.v2/sheet" the dot is at 4
// and the slash at 7, so the result is "maps.v2/sheet.itc"; "a/sheet.tif" gives "a/sheet.itc".
// With neither present both positions are -1 and the suffix is appended.
QString TPointBindingDialog::ReferenceNameOf(const QString& imagePath) {
    const int dot = imagePath.lastIndexOf(QLatin1Char('.'));
    const int slash = std::max(imagePath.lastIndexOf(QLatin1Char('/')), imagePath.lastIndexOf(QLatin1Char('\\')));
    return (dot > slash ? imagePath.left(dot) : imagePath) + QStringLiteral(".itc");
}

QString TPointBindingDialog::WrongMeridianText(double meridian, const QString& itc) {
    return tr("неверный осевой меридиан %1 в файле привязки %2: нужен осевой меридиан шестиградусной зоны "
              "(3, 9, 15 ... 357, например 27, 33 или 39); рассчитайте коэффициенты с ним заново")
        .arg(QString::number(meridian * kRefDegPerRad, 'g', 6), itc);
}

// Relies on QLineEdit setting its modified mark on user edits and clearing it on setText. The
// range test is written negated so that NaN fails it as well. A refused text leaves osMeridian and
// the mark alone, so the next call examines the field again.
QString TPointBindingDialog::TakeTypedMeridian(QLineEdit* field) {
    if (!field || !field->isModified()) return {};
    double meridian = 0.0;
    // The field shows 3 significant digits: only a value the user typed is read back, so
    // a loaded or proposed meridian keeps its full precision.
    if (!ReadNumber(field->text(), meridian) || !(std::fabs(meridian) <= 360.0))
        return tr("Неверно задан осевой меридиан: \"%1\" (нужно число градусов от -360 до 360)").arg(field->text());
    osMeridian = meridian;
    field->setModified(false);
    return {};
}

QString TPointBindingDialog::FitFailureText(int code, const QString& writeText, const QString& itc) {
    switch (code) {
    case -3:
        return tr("Не выполнено: по этим точкам коэффициенты не рассчитываются (точки совпадают или заданы "
                  "неверно)");
    case -4:
        return tr("Не выполнено: недостаточно памяти");
    case -9:
        return tr("Не выполнено: точки не образуют ни одного треугольника (лежат на одной линии)");
    // Only this case uses writeText and itc.
    case -1:
        return writeText + QStringLiteral("\n") + itc;
    default:
        return tr("Не выполнено: коэффициенты не рассчитаны (код %1)").arg(code);
    }
}

bool TPointBindingDialog::IsSoundBlock(const TRepPointBlock& b, bool withResolution) {
    // Must come before the loop below, which indexes the point arrays up to this count.
    if (b.PointCount < 0 || b.PointCount > kRefMaxPoints) return false;
    // Frame points are part of PointCount, not an addition to it.
    if (b.FramePointCount < 0 || b.FramePointCount > b.PointCount) return false;
    if (b.Degree < 0 || b.Degree > 3) return false;
    if (b.Direction != '1' && b.Direction != '2') return false;
    if (b.OuterField != '0' && b.OuterField != '1') return false;
    if (b.ImageKind != 'R' && b.ImageKind != 'S') return false;
    if (!std::isfinite(b.AxialMeridian)) return false;
    if (withResolution && !std::isfinite(b.Resolution)) return false;
    for (int i = 0; i < b.PointCount; ++i)
        if (!std::isfinite(b.SrcX[i]) || !std::isfinite(b.SrcY[i]) || !std::isfinite(b.DstX[i]) ||
            !std::isfinite(b.DstY[i]))
            return false;
    return true;
}

// The current point must be set beforehand. Twelve decimals of a degree of latitude, about 111 km,
// resolve roughly 0.0001 mm, so reading a cell back loses nothing that matters.
void TPointBindingDialog::AppendPointRow(QTableWidget* table, const QString& errorText) {
    const int row = table->rowCount();
    table->insertRow(row);
    const QString cells[5] = {QString::number(pointX, 'f', 2), QString::number(pointY, 'f', 2),
                              QString::number(pointLat, 'f', 12), QString::number(pointLon, 'f', 12), errorText};
    for (int c = 0; c < 5; ++c) table->setItem(row, c, new QTableWidgetItem(cells[c]));
    // Needs the item in column 0, so it follows the loop that creates the cells.
    table->scrollToItem(table->item(row, 0));
    table->viewport()->update();
}

// Rows with a missing or unreadable cell are skipped, so an index in the result need not be a row
// number.
std::vector<double> TPointBindingDialog::LongitudesOf(const QTableWidget* table) {
    std::vector<double> longitudes;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* cell = table->item(row, 3);
        double longitude = 0.0;
        if (cell && ReadNumber(cell->text(), longitude)) longitudes.push_back(longitude);
    }
    return longitudes;
}

void TPointBindingDialog::TakeBlockPoint(int i, char order) {
    pointX = block->SrcX[i];
    pointY = block->SrcY[i];
    pointLon = order == '1' ? block->DstX[i] : block->DstY[i];
    pointLat = order == '1' ? block->DstY[i] : block->DstX[i];
}

// Reverses TakeBlockPoint when that is given the same order code. PointCount stays as it is;
// PutBlockSettings writes it.
void TPointBindingDialog::PutBlockPoint(int i, double x, double y, double lat, double lon) {
    block->SrcX[i] = x;
    block->SrcY[i] = y;
    block->DstX[i] = coordOrder == '1' ? lon : lat;
    block->DstY[i] = coordOrder == '1' ? lat : lon;
}

void TPointBindingDialog::PutBlockSettings(int pointCount, int framePointCount, char imageKind, double resolution) {
    // Degrees become radians: 27 is stored as about 0.471239.
    block->AxialMeridian = osMeridian / kRefDegPerRad;
    block->Direction = coordKind;
    block->GeoFlag = coordOrder;
    block->Degree = polinom;
    block->PointCount = pointCount;
    block->ImageKind = imageKind;
    block->OuterField = colourCode;
    // The field has 16 bits, so the count must not exceed 32767.
    block->FramePointCount = static_cast<int16_t>(framePointCount);
    block->Resolution = resolution;
}

// Counts, image kind and resolution have no counterpart among the shared settings and stay in the
// block for the caller to read.
void TPointBindingDialog::TakeBlockSettings() {
    osMeridian = block->AxialMeridian * kRefDegPerRad;
    coordKind = block->Direction;
    coordOrder = block->GeoFlag;
    polinom = block->Degree;
    colourCode = block->OuterField;
}
