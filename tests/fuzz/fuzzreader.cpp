// A libFuzzer target for the reader of VEXTOR_FUZZ_FORMAT. Beyond what the sanitizers
// catch, a finding is any broken promise of the library: a question that does not fit a
// bank or the practice pool, a bank or pool file that does not read back as written, or a
// writer's output that does not read back as the same questions. Such a finding aborts
// with the difference.
#include "bankfolder.h"
#include "htmltext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace vextor;

using namespace interchange;

namespace {

const Format format = *formatNamed(QStringLiteral(VEXTOR_FUZZ_FORMAT));

// Every picture a GIFT file or QTI item refers to by name is this one.
QByteArray picture()
{
    static const QByteArray png = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

[[noreturn]] void broken(const char *what, const QString &detail)
{
    fprintf(stderr, "finding: %s: %s\n", what, qPrintable(detail));
    abort();
}

void check(const Source &source)
{
    for (const Question &question : source.questions) {
        const qsizetype answers = question.answers.size();
        const qsizetype credited = question.correct.count(true);
        if (answers < bank::LeastAnswers || answers > bank::MostAnswers || question.correct.size() != answers
            || credited == 0 || (answers != bank::ExamAnswers && credited > 2))
            broken("a question that does not fit", question.text);
        QSet<QString> distinct;
        for (const QString &answer : question.answers)
            distinct.insert(answer.simplified().toCaseFolded());
        if (distinct.size() != answers)
            broken("answers that are not all different", question.text);
        const QStringList texts = QStringList(question.answers) << question.text;
        for (const QString &text : texts) {
            if (text.isEmpty() || tidyText(text) != text)
                broken("an untidy text", text);
        }
    }
    const Assembly assembly = assemble({source}, bank::TestInformation(), QString());
    QString difference;
    if (!checkBankYaml(bankYaml(assembly.bank), assembly.bank, &difference))
        broken("the bank file does not read back", difference);
    if (!checkBankYaml(bankYaml(assembly.pool), assembly.pool, &difference))
        broken("the pool file does not read back", difference);
    for (const bank::Bank *written : {&assembly.bank, &assembly.pool}) {
        for (const Format out : {Format::Gift, Format::MoodleXml}) {
            const QByteArray file = out == Format::Gift ? writeGift(*written, assembly.exhibits)
                                                        : writeMoodleXml(*written, assembly.exhibits);
            const Source back = read(out, file, QStringLiteral("written"), FileLookup());
            if (!back.problems.isEmpty())
                broken("a writer's output has problems", back.problems.first().text());
            const Assembly again = assemble({back}, bank::TestInformation(), QString());
            if (!sameQuestions(*written, assembly.exhibits, written->pool ? again.pool : again.bank, again.exhibits,
                               &difference))
                broken(out == Format::Gift ? "GIFT does not read back" : "Moodle XML does not read back", difference);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Picture formats other than PNG are plug-ins, found through the application.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Not copied: a read past the fuzzer's own bytes is a finding.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const FileLookup files = [](const QString &, QByteArray *bytes, QString *) {
        *bytes = picture();
        return true;
    };
    check(read(format, input, QStringLiteral("input"), files));
    return 0;
}
