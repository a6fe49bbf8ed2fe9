#include "model/cp1251.h"

#include <QSet>
#include <QTextCodec>

#include <array>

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

// Windows-1251 through the codec a byte at a time (a single-byte code decodes a text as
// its bytes one by one): 0 where a byte does not give one character.
const std::array<char16_t, 256>& Cp1251Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 1; b < 256; ++b) {
            const char c = char(b);
            const QString s = Decode(Codec1251(), &c, 1);
            t[std::size_t(b)] = s.size() == 1 ? s[0].unicode() : 0;
        }
        return t;
    }();
    return table;
}

// The codec's answer from the table where every byte gives one character (map files
// and their tables are read through here, so this is on the readers' hot path).
QString Decode1251(const char* bytes, int len) {
    if (len <= 0) return QString();
    const std::array<char16_t, 256>& table = Cp1251Table();
    QString out(len, Qt::Uninitialized);
    QChar* d = out.data();
    for (int i = 0; i < len; ++i) {
        const char16_t u = table[static_cast<unsigned char>(bytes[i])];
        if (u == 0) return Decode(Codec1251(), bytes, len);
        d[i] = QChar(u);
    }
    return out;
}

std::string Encode(QTextCodec* codec, const QString& text) {
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()), &state);
    for (char& c : bytes)
        if (c == '\0') c = '?';
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

QString FromCp1251(const std::string& bytes) { return Decode1251(bytes.data(), int(bytes.size())); }

QString FromCp1251(const char* bytes, int len) { return Decode1251(bytes, len); }

std::string ToCp1251(const QString& text) { return Encode(Codec1251(), text); }

int Cp1251Lacks(const QString& text) {
    // The characters the code page has: those its bytes decode to.
    static const QSet<char16_t> known = [] {
        QSet<char16_t> set;
        for (const char16_t u : Cp1251Table())
            if (u != 0) set.insert(u);
        return set;
    }();
    int lacking = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80 && c.unicode() != 0) continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (known.contains(c.unicode()))
            continue;
        ++lacking;
    }
    return lacking;
}

QString FromCp866(const std::string& bytes) { return Decode(Codec866(), bytes.data(), int(bytes.size())); }

QString FromCp866(const char* bytes, int len) { return Decode(Codec866(), bytes, len); }

std::string ToCp866(const QString& text) { return Encode(Codec866(), text); }

std::string Cp1251(const char* utf8) { return ToCp1251(QString::fromUtf8(utf8)); }
