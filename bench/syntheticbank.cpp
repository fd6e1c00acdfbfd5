/*
 * Builds UTF-8 question-bank text in a YAML-like layout for benchmarking. Each generator writes
 * the header and then appends one question entry per id, from 1 up to the requested count.
 * distinctBank fills every field with seeded pseudo-words drawn by Zipf weight, so entries vary
 * widely. templatedBank repeats one subnet question whose numbers come from the id, so entries
 * share almost all of their text.
 */
#include "syntheticbank.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vextor {

namespace {

QByteArray header(int questions)
{
    return QStringLiteral("test_information:\n"
                          "  test_name: \"Synthetic bank\"\n"
                          "  author_name: \"Bench\"\n"
                          "  copyright_date: \"2026\"\n"
                          "  test_description: \"Questions made up to measure the builder.\"\n"
                          "  test_disclaimer: \"Not for practice.\"\n"
                          "  number_of_questions: \"%1\"\n"
                          "questions:\n")
        .arg(questions)
        .toUtf8();
}

QByteArray question(int id, const QString &text, const QStringList &answers, int correct, const QString &explanation)
{
    // Text is inserted between double quotes as it stands, with no escaping.
    QString entry = QStringLiteral("  - id: %1\n    question: \"%2\"\n    answers:\n").arg(id).arg(text);
    for (const QString &answer : answers)
        entry += QStringLiteral("      - \"%1\"\n").arg(answer);
    entry += QStringLiteral("    correct: [%1]\n    explanation: \"%2\"\n").arg(correct).arg(explanation);
    return entry.toUtf8();
}

// Pseudo-words and a draw of them by Zipf's law (the n-th most common word about 1/n as
// frequent as the first).
class Words
{
public:
    // Any given seed always yields the same word list and the same later draws.
    explicit Words(quint32 seed) : m_random(seed)
    {
        static const char consonants[] = "bcdfghjklmnprstvwz";
        static const char vowels[] = "aeiou";
        QSet<QString> seen;
        std::uniform_int_distribution<int> syllables(1, 4), consonant(0, 17), vowel(0, 4);
        // Retries until 40000 distinct words exist. Up to four syllables from 18 consonants and 5
        // vowels allow far more than that, so the loop ends.
        while (m_words.size() < 40000) {
            QString word;
            for (int n = syllables(m_random); n > 0; --n) {
                word += QLatin1Char(consonants[consonant(m_random)]);
                word += QLatin1Char(vowels[vowel(m_random)]);
            }
            if (!seen.contains(word)) {
                seen.insert(word);
                m_words.push_back(word);
            }
        }
        double total = 0;
        // Holds running sums of 1/rank^1.05: rank 1 adds 1.0 and rank 2 adds about 0.483, so early
        // words take most of the range.
        for (std::size_t rank = 1; rank <= m_words.size(); ++rank)
            m_cumulative.push_back(total += 1.0 / std::pow(double(rank), 1.05));
    }

    QString text(int least, int most)
    {
        std::uniform_int_distribution<int> length(least, most);
        QStringList words;
        for (int n = length(m_random); n > 0; --n)
            words.append(word());
        return words.join(QLatin1Char(' '));
    }
    int number(int least, int most) { return std::uniform_int_distribution<int>(least, most)(m_random); }

private:
    QString word()
    {
        const double at = std::uniform_real_distribution<double>(0, m_cumulative.back())(m_random);
        // The first running sum not below the draw selects the word. A draw of 0.5 lands at rank
        // 1, and a draw of 1.2 lands at rank 2.
        const auto it = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), at);
        return m_words[std::size_t(it - m_cumulative.begin())];
    }

    std::mt19937 m_random;
    std::vector<QString> m_words;
    std::vector<double> m_cumulative;
};

QString address(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4").arg(value >> 24).arg((value >> 16) & 255).arg((value >> 8) & 255).arg(value & 255);
}

} // namespace

QByteArray distinctBank(int questions, quint32 seed)
{
    Words words(seed);
    QByteArray bank = header(questions);
    for (int id = 1; id <= questions; ++id) {
        QString text = words.text(16, 30);
        // Safe to index, since the text has at least 16 words.
        text[0] = text[0].toUpper();
        QStringList answers;
        // Common words make short answers collide, so duplicates are redrawn until four distinct
        // answers exist.
        while (answers.size() < 4) {
            const QString answer = words.text(2, 5);
            if (!answers.contains(answer))
                answers.append(answer);
        }
        bank += question(id, text + QLatin1Char('?'), answers, words.number(1, 4), words.text(8, 14) + QLatin1Char('.'));
    }
    return bank;
}

QByteArray templatedBank(int questions)
{
    QByteArray bank = header(questions);
    for (int id = 1; id <= questions; ++id) {
        // The prefix stays within 24..30, so the shift below is 2..8 and never the full 32 bits.
        const int prefix = 24 + id % 7;
        const quint32 host = (10u << 24) + quint32(id) * 37u;
        const quint32 mask = ~0u << (32 - prefix);
        const quint32 network = host & mask;
        const quint32 broadcast = network | ~mask;
        // The broadcast address comes first, matching the correct value 1. This fits the 1-to-4
        // range that distinctBank draws from.
        const QStringList answers{address(broadcast), address(network), address(broadcast - 1), address(broadcast + 1)};
        bank += question(id,
                         QStringLiteral("A host has the address %1/%2. What is the broadcast address of its subnet?")
                             .arg(address(host))
                             .arg(prefix),
                         answers, 1, QStringLiteral("The host bits of the address all set to one."));
    }
    return bank;
}

} // namespace vextor
