#pragma once
// What one run of the matrix-building utility did, read back from the lines it wrote,
// and the words that tell the user: how many matrices were built and, for every raster
// left out, why.

#include <QString>
#include <QStringList>

struct TMatrixBuildReport {
    // The run ended with its count line.
    bool counted = false;
    // The count the run gave (0 until counted).
    int built = 0;
    // The matrices written, by file name.
    QStringList matrices;
    // The rasters left out, each "<file>: <reason>" in the program's words.
    QStringList skipped;
    // The files of the folder that are no rasters at all (the map's own among them):
    // counted, not listed.
    int notRasters = 0;
    // The map folder could not be read.
    bool noFolder = false;

    // Reads the utility's output, one line each.
    static TMatrixBuildReport Read(const QString& output);
    // The reason of a skipped raster in the program's words; one it does not know as it stands.
    static QString ReasonText(const QString& reason);
    // The message for the user about a run over mapFolder that ended normally with
    // exitCode; *failed tells a run that built nothing or did not finish.
    QString Message(const QString& mapFolder, int exitCode, bool* failed) const;
};
