/*
 * Builds fonts for map texts. MapFont first makes sure the family substitutions are registered
 * with Qt, then converts the stored weight and sets slant and size. The substitutions go into Qt's
 * application-wide table, so they also reach fonts made elsewhere by family name.
 */
#include "render/renderfonts.h"

#include <QStringList>

#include <algorithm>

void InstallFontSubstitutes() {
    // The initialiser of a local static runs once, even when threads arrive together, so later
    // calls do not insert the table again.
    static const bool done = [] {
        const struct {
            const char* family;
            const char* liberation;
        } table[] = {
            {"Arial", "Liberation Sans"},
            {"Arial Narrow", "Liberation Sans Narrow"},
            {"Helvetica", "Liberation Sans"},
            {"MS Sans Serif", "Liberation Sans"},
            {"Times", "Liberation Serif"},
            {"Times New Roman", "Liberation Serif"},
            {"Courier", "Liberation Mono"},
            {"Courier New", "Liberation Mono"},
        };
        for (const auto& e : table) QFont::insertSubstitution(QString::fromLatin1(e.family), QString::fromLatin1(e.liberation));
        return true;
    }();
    (void)done;
}

QFont::Weight FontWeightFromLegacy(int weight) {
    // The nearest step of the old scale.
    static const struct {
        int legacy;
        QFont::Weight weight;
    } steps[] = {
        {0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},     {50, QFont::Normal},
        {57, QFont::Medium}, {63, QFont::DemiBold},   {75, QFont::Bold},      {81, QFont::ExtraBold},
        {87, QFont::Black},
    };
    QFont::Weight best = QFont::Normal;
    int bestDistance = 1 << 30;
    for (const auto& s : steps) {
        const int d = std::abs(s.legacy - weight);
        // The strict comparison keeps the earlier step on a tie: 69 is 6 away from both 63 and 75
        // and gives DemiBold.
        if (d < bestDistance) {
            bestDistance = d;
            best = s.weight;
        }
    }
    return best;
}

QFont MapFont(const QString& family, int legacyWeight, bool italic, int pointSize) {
    InstallFontSubstitutes();
    QFont font(family);
    font.setWeight(FontWeightFromLegacy(legacyWeight));
    font.setItalic(italic);
    font.setPointSize(std::max(1, pointSize));
    return font;
}
