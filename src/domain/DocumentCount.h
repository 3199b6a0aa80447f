#pragma once

#include <QString>
#include <QVector>

// Counting a finished document by the client's rule: what a Line type's figure is made of when it
// is read from the document instead of typed.
//
// Text is counted as the reader sees it: a character is a grapheme cluster (QTextBoundaryFinder), so
// a letter with combining accents, an emoji with its skin tone or a flag is one character, and a
// CR LF pair is one line end. Clusters made only of invisible format characters (soft hyphens,
// zero-width spaces, a stray byte-order mark) and object placeholders are no characters at all.
namespace DocumentCount {

// Stored in accttype.acctcountrule as the numbers below; 0 is what typed counts have always meant.
enum class Rule { WithSpaces = 0, WithoutSpaces = 1, GrossLines = 2 };

const QVector<Rule>& rules();
// A stored code; an unknown one counts with spaces.
Rule ruleFromCode(int code);
QString ruleName(Rule rule);

// With spaces: every character but paragraph and line ends (tabs and spaces count). Without spaces
// (VBC): every character that is not white space. Gross lines: the lines that hold a character
// other than white space; a text without layout has a line per paragraph and per line break.
qint64 count(const QString& text, Rule rule);

// The files that can be counted, as a file-dialog filter, and whether a file name is one of them;
// word-processor documents are read through the office, plain text (.txt) directly.
QString fileFilter();
bool isCountable(const QString& path);
bool isPlainText(const QString& path);

// What stops a file from being counted, as a message that names it, found without the office:
// missing, no file at all (a folder, a pipe, a device, a link to nothing), a name that is not text,
// unreadable, empty, too large (a packed document whose parts unpack beyond kMostUnpackedBytes, read
// from its zip directory before the office sees it), or not what its name says (a renamed binary,
// an encrypted .docx). Empty when nothing does.
QString problemWith(const QString& path);

// The most a document may hold, unpacked: beyond any real document, far short of what would freeze
// the office.
constexpr qint64 kMostUnpackedBytes = qint64(256) * 1024 * 1024;

// The bytes the parts of a zip package unpack to, as its central directory tells; false when the
// directory cannot be read.
bool unpackedSize(const QString& path, qint64* bytes);

// The text of a .txt file: UTF-8 (or UTF-16/32 with their byte-order mark), the byte-order mark
// left out. False with a message that names the file when it is no text.
bool readPlainText(const QString& path, QString* text, QString* problem);

// The messages for what only reading the document tells.
QString passwordMessage(const QString& path);
QString unreadableMessage(const QString& path, const QString& why);
QString noTextMessage(const QString& path);
// The office took longer than its time limit over the document.
QString notReadInTimeMessage(const QString& path);

} // namespace DocumentCount
