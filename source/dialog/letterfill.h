// Puts a long letter into its text box in steps, so that the window shows before the whole letter is
// in: the first lines at once, the rest while the event loop is idle. Whatever reads or edits the text
// box first completes the letter, so it never sees a part of it.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;

class LetterFill : public QObject
{
public:
    // Lines put in at once, and then in each step.
    static constexpr int FirstLines = 1000;
    static constexpr int StepLines = 2000;

    // completed runs each time the text box has come to hold the whole letter.
    explicit LetterFill(QPlainTextEdit *box, std::function<void()> completed = {});

    // Replaces the text box's content by letter, as its plain text: at once when it is short, its
    // first lines at once otherwise, and the rest in steps once the text box is painted, while it is
    // shown.
    void start(const QString &letter);
    // Puts in the rest at once; then the text box holds the whole letter.
    void complete();
    bool isComplete() const { return m_letter.isNull(); }

protected:
    // Input to the text box (keys, mouse, context menu, drops) completes the letter before the text
    // box sees it: an edit, a selection or a copy then takes the whole letter.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Appends the letter's next lines, at most lines of them.
    void append(int lines);

    QPlainTextEdit *m_box;
    std::function<void()> m_completed;
    QString m_letter; // null once the text box holds all of it
    int m_done = 0; // how much of m_letter the text box holds
    QBasicTimer m_timer;
};
