#include "practicequestion.h"

#include <QCryptographicHash>

namespace vextor {

int answerCount(int bits)
{
    int count = 0;
    for (int n = 0; n < MaxAnswers; ++n)
        count += (bits >> n) & 1;
    return count;
}

QByteArray contentHash(const QString &text, const QStringList &answers, int key)
{
    // Each part with its length in front, so that moving text from one part to the next
    // gives another hash.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString &part) {
        const QByteArray bytes = part.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    add(text);
    hash.addData(QByteArray::number(answers.size()) + ':');
    for (const QString &answer : answers)
        add(answer);
    hash.addData(QByteArray::number(key));
    return hash.result().toHex().left(32);
}

QByteArray PracticeQuestion::contentHash() const
{
    return vextor::contentHash(text, answers, key);
}

} // namespace vextor
