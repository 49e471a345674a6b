#include "dialog/letterfill.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

// Where the line feed that ends count lines from from stands in text, or the text's end.
int afterLines(const QString &text, int from, int count)
{
    int at = from;
    for (int line = 0; line < count; ++line) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return text.size();
    }
    return at;
}

} // namespace

LetterFill::LetterFill(QPlainTextEdit *box, std::function<void()> completed)
    : m_box(box)
    , m_completed(std::move(completed))
{
    m_box->installEventFilter(this);
    m_box->viewport()->installEventFilter(this);
}

void LetterFill::start(const QString &letter)
{
    m_timer.stop();
    m_letter.clear();
    const int first = afterLines(letter, -1, FirstLines);
    m_box->setPlainText(first == letter.size() ? letter : letter.left(first));
    if (first == letter.size()) {
        if (m_completed)
            m_completed();
        return;
    }
    m_letter = letter;
    m_done = first;
    // The steps go past the undo history: the letter as composed is where undoing stops. No edit can
    // come between them, for input completes the letter first.
    m_box->document()->setUndoRedoEnabled(false);
}

void LetterFill::complete()
{
    if (!isComplete())
        append(-1);
}

void LetterFill::append(int lines)
{
    const int end = lines < 0 ? m_letter.size() : afterLines(m_letter, m_done, lines);
    QTextCursor cursor(m_box->document());
    cursor.movePosition(QTextCursor::End);
    // Each piece starts with the line feed that ends the text box's last line.
    cursor.insertText(m_letter.mid(m_done, end - m_done));
    m_done = end;
    if (m_done < m_letter.size())
        return;
    m_timer.stop();
    m_letter = QString();
    m_box->document()->setUndoRedoEnabled(true);
    if (m_completed)
        m_completed();
}

bool LetterFill::eventFilter(QObject *watched, QEvent *event)
{
    if (!isComplete()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // Esc closes the dialog, and a modifier alone does nothing: no need to wait for the rest.
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                break;
            default:
                complete();
            }
            break;
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            complete();
            break;
        // Steps only while the text box is on the screen, from its first paint on: the window is
        // mapped and its first lines drawn before the steps take the processor.
        case QEvent::Paint:
            if (watched != m_box && !m_timer.isActive())
                m_timer.start(0, this);
            break;
        case QEvent::Hide:
            if (watched == m_box)
                m_timer.stop();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LetterFill::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        append(StepLines);
    else
        QObject::timerEvent(event);
}
