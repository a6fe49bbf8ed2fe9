#pragma once
// File paths the model keeps as bytes (std::string, as the C file functions take them)
// shown and handled as Qt text: decoded the way Qt encodes file names, so a path
// survives the trip QFile::encodeName -> model -> PathText unchanged.

#include <QFile>
#include <QString>
#include <string>

inline QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}
