#pragma once

// What the readers share: collecting questions and problems, turning a field of a format
// into plain text, and finding the one picture of a question; and a few things the writers
// share with them. Not part of the library's interface.

#include "htmltext.h"
#include "interchange.h"

#include <functional>
#include <optional>

namespace vextor {

namespace interchange {

// How a format marks up a text field.
enum class TextFormat {
    Plain,              // as written
    Html,               // HTML
    HtmlKeepingBreaks,  // HTML where a line break also breaks the line (Moodle's own format)
};

HtmlText convertText(const QString &raw, TextFormat format);

// The lines of a text file's content one at a time, whatever its line ends (\r\n, \n
// or \r), without copying them.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}
    // The next line and its number (from 1); false after the last.
    bool next(QStringView *line, int *number);

private:
    QStringView m_text;
    qsizetype m_at = 0;
    int m_number = 0;
    bool m_done = false;
};

// The questions and problems of one input as a reader finds them: handed to the sink,
// or where it has none, kept for take().
class SourceBuilder
{
public:
    explicit SourceBuilder(const QString &file, const Sink &sink = {}) : m_file(file), m_sink(sink) {}

    // The file that problems and questions from now on are in (an entry of a package).
    void setFile(const QString &file) { m_file = file; }
    // The category the questions that follow belong to; the first one a question is
    // added in names the source.
    void setCategory(const QString &category) { m_category = category; }
    void setTitle(const QString &title) { m_source.title = title; }
    // While `prefix` is set, an error is a refusal of the question it is in, its message
    // after `prefix` (one item of a package that cannot be read leaves the others).
    void setRefusingErrors(const QString &prefix) { m_refusingErrors = prefix; }

    void refuse(int line, const QString &message) { problem(Problem::Refused, line, message); }
    void error(int line, const QString &message, int column = 0) { problem(Problem::Error, line, message, column); }
    void problem(Problem::Kind kind, int line, const QString &message, int column = 0);
    // A question of a kind Vextor has no place for, in words ("essay", "graphic
    // association"), and what more tells it where the words alone do not.
    void refuseKind(int line, const QString &kind, const QString &detail = QString());
    bool hasErrors() const { return m_errors > 0; }
    int problemCount() const { return m_problems; }

    // Tidies the texts of `question`; adds it when it fits a Vextor question, else refuses it.
    void add(Question question);

    Source take() { return std::move(m_source); }

private:
    QString m_file;
    Sink m_sink;
    QString m_category;
    Source m_source;
    QString m_refusingErrors;
    int m_errors = 0;
    int m_problems = 0;
};

// `words` after "a" or "an", as its first letter asks ("an essay", "a cloze").
QString withArticle(const QString &words);

// A picture an input refers to, as found: its bytes, the line that holds them (0: the
// question's) and its file name.
struct FoundPicture
{
    QByteArray data;
    int line = 0;
    QString name;
};

// Finds the picture `src` refers to; nothing, with `why`, when there is none to be had.
using PictureFinder = std::function<std::optional<FoundPicture>(const QString &src, QString *why)>;

// Finds pictures through `files`, by references relative to `base` (a path inside the
// folder or package that `files` reads).
PictureFinder lookupFinder(const FileLookup &files, const QString &base);

// The pictures of a question's text: none, or one, which becomes its exhibit. A second
// one, one outside the input or one not found is refused; one that is no picture, or a
// data: address that does not decode, is an error. False when the question cannot be had.
bool takeExhibit(const QList<HtmlImage> &images, int line, const PictureFinder &find, Question *question,
                 SourceBuilder &builder);

// Makes `found` the exhibit of `question` where it is a picture that can be shown (`shown`
// names it in a message); an error otherwise. False when it is not.
bool takePicture(const FoundPicture &found, const QString &shown, int line, Question *question,
                 SourceBuilder &builder);

// Refuses a picture where Vextor shows none (in an answer, in feedback). False if so.
bool noPictures(const QList<HtmlImage> &images, int line, const QString &where, SourceBuilder &builder);

// Refuses what a text plays or embeds (a sound, a video): a question cannot carry it, and
// would be left unanswerable. `where` is the text ("the question text"). False if so.
bool noMedia(const QList<HtmlMedia> &media, int line, const QString &where, SourceBuilder &builder);

// Both of the above, for a text that may show neither.
bool plainOnly(const HtmlText &text, int line, const QString &where, SourceBuilder &builder);

// Base64 as the formats write it (line breaks and blanks allowed); nothing when it does not decode.
std::optional<QByteArray> decodeBase64(QByteArrayView text);

// A picture reference relative to `base` (a file inside a package or folder), percent-decoded
// and confined (see confinedPath()); empty when it leaves the package or folder.
QString resolvedReference(const QString &base, const QString &src);

// The name a learning platform's category path gives a bank: "$course$/top/Networking/Routing"
// is "Networking / Routing" (a doubled slash is a slash of the name).
QString categoryName(const QString &path);

// A number as the formats write weights: at most five decimals, no trailing zeros ("50",
// "33.33333", "-100").
QString shortDecimal(double value);

} // namespace interchange

} // namespace vextor
