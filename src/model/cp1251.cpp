#include "model/cp1251.h"

#include <QTextCodec>

namespace {

QTextCodec* Codec1251() {
    static QTextCodec* codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

QTextCodec* Codec866() {
    static QTextCodec* codec = QTextCodec::codecForName("IBM866");
    return codec;
}

QString Decode(QTextCodec* codec, const char* bytes, int len) {
    if (len <= 0) return QString();
    return codec->toUnicode(bytes, len);
}

std::string Encode(QTextCodec* codec, const QString& text) {
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()), &state);
    for (char& c : bytes)
        if (c == '\0') c = '?';
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

QString FromCp1251(const std::string& bytes) { return Decode(Codec1251(), bytes.data(), int(bytes.size())); }

QString FromCp1251(const char* bytes, int len) { return Decode(Codec1251(), bytes, len); }

std::string ToCp1251(const QString& text) { return Encode(Codec1251(), text); }

QString FromCp866(const std::string& bytes) { return Decode(Codec866(), bytes.data(), int(bytes.size())); }

std::string ToCp866(const QString& text) { return Encode(Codec866(), text); }

std::string Cp1251(const char* utf8) { return ToCp1251(QString::fromUtf8(utf8)); }
