#pragma once
// The nomenclature printed on topographic maps (N-37, N-37-В, N-37-XXXVI, N-37-144,
// N-37-144-Г) from a compact 16-character sheet code. A pure function.

#include <QString>

// scale: a denominator (1000000, 500000, 200000, 100000, 50000) or its key 1 to 5;
// another denominator above 10 gives the code unchanged. A code shorter than eight
// characters is read as if padded with zeros.
QString FormatNomenclature(int scale, const QString& code);
