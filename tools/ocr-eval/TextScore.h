#pragma once
// Character and word accuracy of a recognised text against the true one.
#include <QString>

class TextScore {
public:
    // Whitespace is compared as one space between words; for scripts written
    // without spaces (cjk true) it is left out altogether.
    TextScore(const QString &truth, const QString &recognised, bool cjk);

    // 1 - edit distance / length of the truth, at least 0.
    double characters() const { return m_characters; }
    double words() const { return m_words; }

    static QString normalised(const QString &text, bool cjk);

private:
    double m_characters = 0;
    double m_words = 0;
};
