#include "domain/DocumentCount.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace DocumentCount {

namespace {

// The mandatory breaks of Unicode line breaking: LF, CR, VT, FF, NEL, line and paragraph separator.
bool isLineEnd(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A cluster that shows nothing: format characters only, or the placeholder of an object.
bool isInvisible(const QString& text, int from, int to) {
    for (int i = from; i < to;) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < to
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (QChar::category(c) != QChar::Other_Format && c != 0xFFFC)
            return false;
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return true;
}

char32_t firstCodePoint(const QString& text, int at) {
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return text.at(at).unicode();
}

QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

const QStringList& wordProcessorSuffixes() {
    static const QStringList suffixes{QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("odt"),
                                      QStringLiteral("rtf")};
    return suffixes;
}

} // namespace

const QVector<Rule>& rules() {
    static const QVector<Rule> all{Rule::WithSpaces, Rule::WithoutSpaces, Rule::GrossLines};
    return all;
}

Rule ruleFromCode(int code) {
    for (Rule r : rules())
        if (int(r) == code)
            return r;
    return Rule::WithSpaces;
}

QString ruleName(Rule rule) {
    switch (rule) {
    case Rule::WithoutSpaces:
        return QStringLiteral("Characters without spaces (VBC)");
    case Rule::GrossLines:
        return QStringLiteral("Gross lines");
    case Rule::WithSpaces:
        break;
    }
    return QStringLiteral("Characters with spaces");
}

qint64 count(const QString& text, Rule rule) {
    qint64 characters = 0, lines = 0;
    bool lineHasText = false;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (int from = 0; from < text.size();) {
        int to = int(clusters.toNextBoundary());
        if (to <= from)
            to = int(text.size());
        const char32_t c = firstCodePoint(text, from);
        if (isLineEnd(c)) {
            lines += lineHasText ? 1 : 0;
            lineHasText = false;
        } else if (!isInvisible(text, from, to)) {
            const bool black = !QChar::isSpace(c);
            lineHasText = lineHasText || black;
            if (rule == Rule::WithSpaces || black)
                ++characters;
        }
        from = to;
    }
    lines += lineHasText ? 1 : 0;
    return rule == Rule::GrossLines ? lines : characters;
}

QString fileFilter() {
    return QStringLiteral("Documents (*.docx *.doc *.odt *.rtf *.txt);;All files (*)");
}

bool isPlainText(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

bool isCountable(const QString& path) {
    return isPlainText(path) || wordProcessorSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QString problemWith(const QString& path) {
    const QString name = shownName(path);
    const QFileInfo info(path);
    if (!isCountable(path))
        return QStringLiteral("%1 cannot be counted: only .docx, .doc, .odt, .rtf and .txt documents can.")
            .arg(name);
    if (!info.isFile())
        return QStringLiteral("%1 was not found.").arg(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableMessage(path, file.errorString());
    if (info.size() == 0)
        return QStringLiteral("%1 is empty: there is nothing to count.").arg(name);
    if (isPlainText(path))
        return QString();
    // The office would take any file for plain text; a document is one of these three kinds.
    const QByteArray head = file.read(8);
    const bool zip = head.startsWith("PK\x03\x04");
    const bool compound = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const bool rtf = head.startsWith("{\\rtf");
    if (!zip && !compound && !rtf)
        return QStringLiteral("%1 is not a word-processor document, though its name says so.").arg(name);
    // An encrypted .docx is a compound file holding the encryption's description and the package.
    if (compound) {
        static const QByteArray encryptionInfo = QByteArray::fromRawData(
            reinterpret_cast<const char*>(u"EncryptionInfo"), int(sizeof(u"EncryptionInfo") - 2));
        if (file.readAll().contains(encryptionInfo))
            return passwordMessage(path);
    }
    return QString();
}

bool readPlainText(const QString& path, QString* text, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = unreadableMessage(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
    if (!bom && data.contains('\0')) {
        *problem = QStringLiteral("%1 is not a text file, though its name says so.").arg(shownName(path));
        return false;
    }
    QStringDecoder decode(bom.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    *text = decode(data);
    if (decode.hasError()) {
        *problem = QStringLiteral("%1 is not UTF-8 text. Save it as UTF-8 text, or as a document, and count "
                                  "it again.")
                       .arg(shownName(path));
        return false;
    }
    return true;
}

QString passwordMessage(const QString& path) {
    return QStringLiteral("%1 is protected by a password and cannot be counted. Save a copy without the "
                          "password in your word processor and count that.")
        .arg(shownName(path));
}

QString unreadableMessage(const QString& path, const QString& why) {
    return QStringLiteral("%1 could not be read: %2").arg(shownName(path), why);
}

QString noTextMessage(const QString& path) {
    return QStringLiteral("%1 holds no text to count.").arg(shownName(path));
}

} // namespace DocumentCount
