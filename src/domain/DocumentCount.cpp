/*
 * Counts the characters or gross lines of a text, and looks at a document file beforehand to say
 * in words why it cannot be counted. problemWith goes from the name to the kind of file, its size
 * and its first bytes, and for a ZIP package asks unpackedSize what the parts add up to; an empty
 * answer means that no obstacle was found. Plain text is read by readPlainText, which does its own
 * checks of the content. For the word-processor kinds this code only examines the file, and count
 * takes text that has already been extracted. The functions share no changing state.
 */
#include "domain/DocumentCount.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QtEndian>
#include <limits>
#include <sys/stat.h>

namespace DocumentCount {

namespace {

// The mandatory breaks of Unicode line breaking: LF, CR, VT, FF, NEL, line and paragraph separator.
bool isLineEnd(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A cluster that shows nothing: format characters only, or the placeholder of an object.
bool isInvisible(const QString& text, int from, int to) {
    // One visible code point makes the whole cluster visible. Characters beyond 16 bits take two
    // QChars, so the step is 2 for them.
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

// A surrogate without its partner is returned as it is, so broken text still yields a value to
// classify.
char32_t firstCodePoint(const QString& text, int at) {
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return text.at(at).unicode();
}

// Messages show the file name without its folders.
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

// A code that matches no rule gives WithSpaces, so the result is always one of the rules.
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

// Walks the text by grapheme clusters, so a letter with a combining accent counts once, and CR LF
// is one cluster and one line end. For "ab c", an empty line and "d" the result is 5 characters
// with spaces, 4 without, and 2 gross lines. Line ends are never counted as characters.
qint64 count(const QString& text, Rule rule) {
    qint64 characters = 0, lines = 0;
    bool lineHasText = false;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (int from = 0; from < text.size();) {
        int to = int(clusters.toNextBoundary());
        // The finder returns -1 when it has no further boundary; taking the rest as one cluster
        // makes sure the loop moves on and ends.
        if (to <= from)
            to = int(text.size());
        const char32_t c = firstCodePoint(text, from);
        if (isLineEnd(c)) {
            lines += lineHasText ? 1 : 0;
            lineHasText = false;
        } else if (!isInvisible(text, from, to)) {
            const bool black = !QChar::isSpace(c);
            // A line of blanks only is no gross line, as lineHasText needs at least one character
            // that is not a space.
            lineHasText = lineHasText || black;
            if (rule == Rule::WithSpaces || black)
                ++characters;
        }
        from = to;
    }
    // The last line often has no line end after it, so it is added here.
    lines += lineHasText ? 1 : 0;
    return rule == Rule::GrossLines ? lines : characters;
}

QString fileFilter() {
    return QStringLiteral("Documents (*.docx *.doc *.odt *.rtf *.txt);;All files (*)");
}

bool isPlainText(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// The suffix is what follows the last dot, compared without regard to case: Report.v2.DOCX is
// countable.
bool isCountable(const QString& path) {
    return isPlainText(path) || wordProcessorSuffixes().contains(QFileInfo(path).suffix().toLower());
}

namespace {

// What the name stands for when it is no regular file, in words; empty for a regular file.
QString notAFile(const QString& path, const QString& name) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // stat follows links, so a link to a regular file passes as that file. When it fails, lstat
    // looks at the link itself, which tells a dangling link from a missing name.
    if (::stat(native.constData(), &st) != 0) {
        struct stat lst;
        if (::lstat(native.constData(), &lst) == 0)
            return QStringLiteral("%1 is a link to a file that is not there.").arg(name);
        // A name read from the disk in another encoding than UTF-8 cannot be given back to it.
        if (path.contains(QChar::ReplacementCharacter))
            return QStringLiteral("%1 cannot be opened: its name is not valid text (not UTF-8). Rename the "
                                  "file, then count it again.")
                .arg(name);
        return QStringLiteral("%1 was not found.").arg(name);
    }
    if (S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder, not a document.").arg(name);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("%1 is a pipe (FIFO), not a document: it is not read.").arg(name);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("%1 is a device, not a document: it is not read.").arg(name);
    return QStringLiteral("%1 is not a document file (a socket or another special file).").arg(name);
}

// The three readers do not check bounds: the caller must first make sure that the bytes from at
// onwards are there.
quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint64 le64(const QByteArray& b, int at) {
    return qFromLittleEndian<quint64>(b.constData() + at);
}

} // namespace

// Adds up the unpacked sizes stated in the ZIP central directory, without unpacking anything. It
// returns false, with *bytes untouched, when the file cannot be opened or the directory does not
// hold together.
bool unpackedSize(const QString& path, qint64* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // The end of the central directory is in the last 22 bytes plus a comment of up to 64 KiB.
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535 + 20);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    // The search runs from the back because the end record closes the file, while the same four
    // bytes could also turn up in packed data before it.
    const int eocd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > tail.size())
        return false;
    quint64 entries = le16(tail, eocd + 10);
    quint64 dirSize = le32(tail, eocd + 12);
    quint64 dirOffset = le32(tail, eocd + 16);
    // A package too large for the first form keeps its figures in the ZIP64 record.
    if (entries == 0xffff || dirSize == 0xffffffffu || dirOffset == 0xffffffffu) {
        if (eocd < 20 || tail.mid(eocd - 20, 4) != QByteArray("PK\x06\x07", 4))
            return false;
        const quint64 recordAt = le64(tail, eocd - 20 + 8);
        if (!file.seek(qint64(recordAt)))
            return false;
        const QByteArray record = file.read(56);
        if (record.size() < 56 || !record.startsWith(QByteArray("PK\x06\x06", 4)))
            return false;
        entries = le64(record, 32);
        dirSize = le64(record, 40);
        dirOffset = le64(record, 48);
    }
    // Compared by subtraction because dirOffset + dirSize could wrap around in 64 bits. The first
    // test keeps the subtraction from going below zero.
    if (dirOffset > quint64(size) || dirSize > quint64(size) - dirOffset)
        return false;
    file.seek(qint64(dirOffset));
    const QByteArray dir = file.read(qint64(dirSize));
    quint64 total = 0;
    int at = 0;
    // Each entry has 46 fixed bytes, followed by its name, extra field and comment, whose lengths
    // vary. An entry with a 19-character name and nothing else is 65 bytes long, and the next one
    // starts right after it. Both the fixed and the variable part are checked against the
    // directory before they are used.
    for (quint64 i = 0; i < entries; ++i) {
        if (at + 46 > dir.size() || le32(dir, at) != 0x02014b50u)
            return false;
        quint64 unpacked = le32(dir, at + 24);
        const int nameLen = le16(dir, at + 28), extraLen = le16(dir, at + 30),
                  commentLen = le16(dir, at + 32);
        if (at + 46 + nameLen + extraLen + commentLen > dir.size())
            return false;
        if (unpacked == 0xffffffffu) {
            // The ZIP64 extra field's first figure is the unpacked size.
            for (int e = at + 46 + nameLen; e + 4 <= at + 46 + nameLen + extraLen;) {
                const int id = le16(dir, e), len = le16(dir, e + 2);
                if (id == 1 && len >= 8 && e + 12 <= dir.size()) {
                    unpacked = le64(dir, e + 4);
                    break;
                }
                e += 4 + len;
            }
        }
        total += unpacked;
        if (total > quint64(std::numeric_limits<qint64>::max() / 2))
            break;
        at += 46 + nameLen + extraLen + commentLen;
    }
    *bytes = qint64(qMin<quint64>(total, quint64(std::numeric_limits<qint64>::max() / 2)));
    return true;
}

// The order matters: the kind of file is settled before it is opened, and the size before its
// content is read. The first obstacle found is the one reported.
QString problemWith(const QString& path) {
    const QString name = shownName(path);
    const QFileInfo info(path);
    if (!isCountable(path))
        return QStringLiteral("%1 cannot be counted: only .docx, .doc, .odt, .rtf and .txt documents can.")
            .arg(name);
    // Opening a pipe or a device would wait for it, or read it without end.
    const QString special = notAFile(path, name);
    if (!special.isEmpty())
        return special;
    const QString tooLarge = QStringLiteral("%1 is too large to count.").arg(name);
    if (info.size() > kMostUnpackedBytes)
        return tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableMessage(path, file.errorString());
    if (info.size() == 0)
        return QStringLiteral("%1 is empty: there is nothing to count.").arg(name);
    // Plain text has no signature to test; readPlainText judges the content when it reads it.
    if (isPlainText(path))
        return QString();
    // The office would take any file for plain text; a document is one of these three kinds.
    const QByteArray head = file.read(8);
    // The signatures are those of ZIP packages (.docx, .odt), compound files (.doc) and RTF. Any
    // of the three passes under any word-processor suffix, so an RTF text named .doc is accepted.
    const bool zip = head.startsWith("PK\x03\x04");
    const bool compound = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const bool rtf = head.startsWith("{\\rtf");
    if (!zip && !compound && !rtf)
        return QStringLiteral("%1 is not a word-processor document, though its name says so.").arg(name);
    // What a package unpacks to, before the office unpacks any of it.
    if (zip) {
        qint64 unpacked = 0;
        if (!unpackedSize(path, &unpacked))
            return unreadableMessage(path, QStringLiteral("its packed parts cannot be read."));
        // The limit that held for the file on disk is applied again to the unpacked total, since a
        // small package can unpack to a very large one.
        if (unpacked > kMostUnpackedBytes)
            return tooLarge + QStringLiteral(" Its parts unpack to more than %1 MB.")
                                  .arg(kMostUnpackedBytes / (1024 * 1024));
    }
    // An encrypted .docx is a compound file holding the encryption's description and the package.
    if (compound) {
        // Names inside a compound file are stored as UTF-16, so the search is for the 28 bytes of
        // the 14 letters; the 2 taken off are the terminating null. fromRawData does not copy,
        // which is fine for a literal that lives as long as the program.
        static const QByteArray encryptionInfo = QByteArray::fromRawData(
            reinterpret_cast<const char*>(u"EncryptionInfo"), int(sizeof(u"EncryptionInfo") - 2));
        if (file.readAll().contains(encryptionInfo))
            return passwordMessage(path);
    }
    return QString();
}

// The return value decides: after a decoding error *text has already been filled, and *problem
// says what went wrong.
bool readPlainText(const QString& path, QString* text, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = unreadableMessage(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
    // UTF-16 and UTF-32 text is full of zero bytes, so they are accepted only when a byte order
    // mark names the encoding. Without a mark a zero byte is taken as the sign of a binary file.
    if (!bom && data.contains('\0')) {
        *problem = QStringLiteral("%1 is not a text file, though its name says so.").arg(shownName(path));
        return false;
    }
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held back for a next call. The conversion happens in the assignment, so hasError has to be
    // asked after it.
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
    // Both values go into one arg call, so a %2 inside a file name is not mistaken for the place
    // of the reason.
    return QStringLiteral("%1 could not be read: %2").arg(shownName(path), why);
}

QString noTextMessage(const QString& path) {
    return QStringLiteral("%1 holds no text to count.").arg(shownName(path));
}

QString notReadInTimeMessage(const QString& path) {
    return QStringLiteral("%1 could not be counted: the office did not finish reading it in time.")
        .arg(shownName(path));
}

} // namespace DocumentCount
