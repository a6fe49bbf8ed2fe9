// Reading the classifier's class and characteristics texts.

#include "inspect/classlist.h"

#include <QRegularExpression>
#include <cstring>

#include "model/tmap.h"
#include "model/treg.h"
#include "model/tresf.h"
#include "model/tresfstore.h"

namespace {

// Chooses the resource by the type of the map found, userKey for a user map and key otherwise. A
// resource that is there but holds no bytes gives true with an empty text, so callers can tell it
// from a missing one.
bool ReadText(const TObj* node, const char* key, const char* userKey, QString* text) {
    if (!node || !text) return false;
    const TMap* map = nullptr;
    if (node->Type == kObjRegion) {
        const auto* region = static_cast<const CObjContainer*>(node);
        // A first child that is null or no TMap leaves map null, which the check below turns into
        // false.
        map = dynamic_cast<const TMap*>(region->At(0));
    } else {
        map = dynamic_cast<const TMap*>(node);
    }
    if (!map || !map->Store) return false;
    const TResF* res = map->Store->Find("SPRAV", map->Type == kObjUserMap ? userKey : key);
    if (!res) return false;
    if (!res->Data || res->Size <= 0) {
        text->clear();
        return true;
    }
    // The search stops at Size, so a text without a closing zero is decoded whole.
    const void* nul = std::memchr(res->Data, 0, size_t(res->Size));
    const qsizetype n = nul ? static_cast<const char*>(nul) - res->Data : res->Size;
    *text = QString::fromUtf8(res->Data, n);
    return true;
}

}  // namespace

bool ReadClassText(const TObj* map, QString* text) {
    return ReadText(map, "Class TextFile", "ClassQor TextFile", text);
}

bool ReadPriznText(const TObj* map, QString* text) {
    return ReadText(map, "Prizn TextFile", "PriznQor TextFile", text);
}

void TClassList::Parse(const QString& text, int digits) {
    Clear();
    static const QRegularExpression cut(QStringLiteral(":|\n"));
    const QRegularExpression code(QStringLiteral("[0-9]{%1}").arg(digits));
    static const QRegularExpression name(QStringLiteral("[:/]{1}"));
    parts = text.split(cut);
    for (const QString& p : parts) {
        // With digits 7, "1234567:Road/" is cut into "1234567", which goes to codes, and "Road/",
        // which goes to names.
        if (p.contains(code)) codes.append(p);
        if (p.contains(name)) names.append(p);
    }
    // A repeated code keeps its first position.
    for (int i = 0; i < codes.size(); ++i)
        if (!first_.contains(codes[i])) first_.insert(codes[i], i);
}

void TClassList::Clear() {
    parts.clear();
    codes.clear();
    names.clear();
    first_.clear();
}

QString TClassList::NameOf(const QString& code) const {
    const int i = first_.value(code, -1);
    if (i < 1 || i >= names.size()) return {};
    QString n = names[i];
    const int slash = int(n.indexOf(QLatin1Char('/')));
    // Removes the slash and a carriage return after it: "Road/\r" becomes "Road".
    if (slash >= 0) n.remove(slash, 2);
    return n;
}
