// The conversion protocol: its head, object remarks, tails, and the clean-up that
// every failing step of the converter goes through.

#include <QCoreApplication>
#include <QFileInfo>

#include "import/sxf/qkonvsxf_f20m.h"
#include "import/sxf/tconvertfeedback.h"

namespace {

// One blank and 103 underscores, so the rule is 104 characters wide.
QString Rule() {
    return QStringLiteral(" ") + QString(103, QLatin1Char('_'));
}

}  // namespace

// With no open file this returns early and leaves the stream as it is. WriteProtocolLine copes
// with a stream that has no device by just remembering the line.
void QKonvSXF_F20M::WriteProtocolHead() {
    if (!fileProtocol || !fileProtocol->isOpen()) return;
    protocol.setDevice(fileProtocol.get());
    protocol.flush();
    fileProtocol->seek(0);
    // The UTF-8 byte order mark bypasses the stream, so it has to be written before the first text
    // is sent through it; the seek puts it at the very start.
    fileProtocol->write("\xEF\xBB\xBF", 3);
    protocol << QStringLiteral("    П Р О Т О К О Л    К О Н В Е Р Т И Р О В А Н И Я   SXF->F20S") << '\n'
             << '\n'
             << QStringLiteral("Исходная ЦКМ (SXF) - ") << pathSxf << " (" << descriptor.RecordCount
             << QStringLiteral(" объектов)") << '\n'
             << '\n'
             << QStringLiteral("Выходная ЦКМ (F20S)  - ") << pathOut << '\n'
             << '\n'
             << Rule() << '\n'
             << QStringLiteral(
                    "Идентификатор объекта SXF (Кл.код*хар.локализ.) -> Идентификатор объекта F20S "
                    "--- Текст ошибки/замечания")
             << '\n'
             << Rule() << '\n'
             << '\n';
    protocol.flush();
}

// SXF object 12 with key K, written as output object 5, gives "Объект SXF 12 (K) -> Объект F20S 5
// --- "; the remark text follows directly.
QString QKonvSXF_F20M::ProtocolObjectPrefix(const QKonvSXF_F20M&, int32_t sxfNumber, int f20sNumber,
                                            const QString& key) {
    const QString object = QCoreApplication::translate("QKonvSXF_F20M", "Объект");
    return object + QStringLiteral(" SXF ") + QString::number(sxfNumber) + QStringLiteral(" (") + key +
           QStringLiteral(") -> ") + object + QStringLiteral(" F20S ") + QString::number(f20sNumber) +
           QStringLiteral(" --- ");
}

QString QKonvSXF_F20M::ProtocolDateLine(const QKonvSXF_F20M& k) {
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
    const QDateTime now = k.clock();
    return QStringLiteral("    Дата/время формирования:   ") +
           now.date().toString(QStringLiteral("dd.MM.yyyy")) +
           now.time().toString(QStringLiteral(" HH:mm:ss"));
}

void QKonvSXF_F20M::WriteProtocolLine(const QString& line) {
    protocolLine = line;
    if (!protocol.device()) return;
    protocol << protocolLine << '\n';
}

// Takes the numbers and the key from the current records, so recHead, recOut and keySxf must
// already describe the object that the remark is about.
void QKonvSXF_F20M::WriteObjectRemark(const QString& text) {
    WriteProtocolLine(ProtocolObjectPrefix(*this, recHead.OwnNumber, recOut.Number, keySxf) + text);
}

void QKonvSXF_F20M::WriteProtocolSuccessTail(int objectCount) {
    WriteProtocolLine(QString());
    WriteProtocolLine(QStringLiteral("Файл справки F20s содержит ") + QString::number(objectCount) +
                      QStringLiteral(" объектов"));
    WriteProtocolLine(QString());
    WriteProtocolLine(ProtocolDateLine(*this));
}

// Empty when enough records were read, which callers can use as the test. With 90 found and 100 in
// the descriptor, the line names 90 of 100.
QString QKonvSXF_F20M::ShortfallLine() const {
    if (recordsFound >= descriptor.RecordCount) return {};
    return QStringLiteral("Файл SXF прочитан не полностью: прочитано записей %1 из %2 по дескриптору данных")
        .arg(recordsFound)
        .arg(descriptor.RecordCount);
}

// The message is a copy, because the blank line written first replaces protocolLine, and a caller
// may pass in that very member. An empty message skips the protocol text and goes straight to the
// clean-up.
void QKonvSXF_F20M::AbortConversion(QString message) {
    // The first failure is kept as the cause; a later one does not replace it.
    if (failureMessage.isEmpty()) failureMessage = message;
    if (!message.isEmpty()) {
        WriteProtocolLine(QString());
        WriteProtocolLine(message);
        WriteProtocolLine(QString());
        WriteProtocolLine(QStringLiteral("Выходная ЦКМ (F20S) не сформирована"));
        WriteProtocolLine(QString());
        WriteProtocolLine(ProtocolDateLine(*this));
    }
    if (progressBar) {
        progressBar->Hide();
        progressBar->RestoreCursor();
    }
    // Has to come last, because it closes the protocol that the lines above are written to.
    CloseWorkFiles();
}

// True needs a bound stream without a write error and an open, non-empty file that could be
// flushed. A second call returns false, since stream and file are gone by then.
bool QKonvSXF_F20M::CloseProtocol() {
    bool whole = false;
    if (protocol.device()) {
        // Buffered text may fail to be written as late as this, so the status is asked after the
        // flush.
        protocol.flush();
        whole = protocol.status() == QTextStream::Ok;
    }
    // The stream holds a plain pointer to the file, so it is detached before the file is
    // destroyed.
    protocol.setDevice(nullptr);
    if (fileProtocol) {
        whole = whole && fileProtocol->isOpen() && FlushFile(fileProtocol.get()) && fileProtocol->size() > 0;
        fileProtocol->close();
        fileProtocol.reset();
    }
    return whole;
}

void QKonvSXF_F20M::CloseWorkFiles() {
    // Release the memory, not just the contents, as the per-file buffers are sized anew
    // for every file.
    std::vector<unsigned char>().swap(metricRaw);
    std::vector<double>().swap(points);
    std::string().swap(semSxf);
    std::string().swap(semOut);
    std::vector<char>().swap(semRaw);

    for (std::unique_ptr<QFile>* f : {&fileS, &fileM, &fileH, &fileP}) {
        if (*f) (*f)->close();
        f->reset();
    }

    if (fileSxf) fileSxf->close();
    fileSxf.reset();
    for (TSourceWindow& w : sourceWindows) {
        std::vector<unsigned char>().swap(w.bytes);
        w.size = 0;
    }
    std::vector<qint64>().swap(deadRecords);

    // A set that was not put in place is dropped; its protocol, when it was written
    // whole, takes the old one's place, since it tells why the set was not formed.
    const bool protocolWhole = CloseProtocol();
    // A set still active here counts as failed, so a successful run must have put its set in place
    // before calling this.
    if (outputs.IsActive()) {
        if (protocolWhole)
            outputs.Commit({4});
        else
            outputs.Discard();
    }
    if (fileKti) {
        fileKti->close();
        fileKti.reset();
    }
}
