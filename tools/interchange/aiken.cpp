// Aiken: a question on one or more lines, its options one a line ("A) ...", "A. ...", also
// without the blank: "A)..."), then "ANSWER: X". Blank lines between questions. Plain text
// throughout. The first line of a question is always its text.
#include "readerkit.h"

#include <QRegularExpression>

namespace vextor {

namespace interchange {

Source readAiken(const QByteArray &data, const QString &path, const Sink &sink)
{
    SourceBuilder builder(path, sink);
    QString text;
    int badLine = 0;
    if (!decodeText(data, &text, &badLine)) {
        builder.error(badLine, QStringLiteral("the text is not UTF-8"));
        return builder.take();
    }
    // An option is a capital letter followed by '.' or ')' and optional blanks. The ANSWER: line
    // captures whatever word follows, which may be empty or longer than one letter.
    static const QRegularExpression option(QStringLiteral("^([A-Z])[.)]\\s*(.*)$"));
    static const QRegularExpression answer(QStringLiteral("^ANSWER:\\s*(\\S*)\\s*$"));
    LineReader lines(text);

    // Between waits for a question's first line. InQuestion adds lines to the text until option A
    // appears. InOptions takes the next letters in order. SkippingToAnswer drops every line after
    // a bad option up to the next ANSWER:, so the broken question is never added.
    enum { Between, InQuestion, InOptions, SkippingToAnswer } state = Between;
    Question question;
    // The letter the next option must have: with A and B read, it is C.
    const auto expected = [&] { return QChar(char16_t(u'A' + question.answers.size())); };
    QStringView raw;
    int line = 0;
    while (lines.next(&raw, &line)) {
        const QStringView content = raw.trimmed();
        const auto optionMatch = option.match(content);
        const auto answerMatch = answer.match(content);
        switch (state) {
        case Between:
            if (content.isEmpty())
                break;
            question = Question();
            question.line = line;
            // The line is kept untrimmed. Whatever it holds, even something shaped like an option,
            // becomes the question text.
            question.text = raw.toString();
            state = InQuestion;
            break;
        case InQuestion:
            // In InQuestion, an option line with a letter other than A, and any blank line, is
            // added to the question text.
            if (optionMatch.hasMatch() && optionMatch.captured(1) == QLatin1String("A")) {
                question.answers.append(optionMatch.captured(2));
                state = InOptions;
            } else if (answerMatch.hasMatch()) {
                builder.error(line, QStringLiteral("ANSWER: comes before any option"));
                state = Between;
            } else {
                question.text += QLatin1Char('\n');
                question.text += raw;
            }
            break;
        case InOptions:
            if (content.isEmpty())
                break;
            if (optionMatch.hasMatch() && optionMatch.captured(1) == expected()) {
                question.answers.append(optionMatch.captured(2));
            } else if (answerMatch.hasMatch()) {
                const QString letter = answerMatch.captured(1);
                // An empty or multi-letter value gives -1. For example, "ANSWER: C" with two
                // options gives index 2, which is out of range, and the message reads "A to B".
                const int index = letter.size() == 1 ? letter.at(0).unicode() - u'A' : -1;
                if (index < 0 || index >= question.answers.size()) {
                    builder.error(line, QStringLiteral("ANSWER: %1 names no option (A to %2)")
                                            .arg(letter, QChar(char16_t(u'A' + question.answers.size() - 1))));
                } else {
                    // Only the named option is marked correct, one flag per option.
                    for (int k = 0; k < question.answers.size(); ++k)
                        question.correct.append(k == index);
                    builder.add(question);
                }
                state = Between;
            } else {
                builder.error(line, QStringLiteral("expected option %1) or ANSWER:").arg(expected()));
                state = SkippingToAnswer;
            }
            break;
        case SkippingToAnswer:
            if (answerMatch.hasMatch())
                state = Between;
            break;
        }
    }
    // At the end of the input, a question still open is reported at its first line. One in
    // SkippingToAnswer has already had its error reported.
    if (state == InQuestion || state == InOptions)
        builder.error(question.line, QStringLiteral("the question has no ANSWER: line"));
    return builder.take();
}

} // namespace interchange

} // namespace vextor
