// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QMimeData;
class QResizeEvent;

// The script box of the folder. Its text, as the rest of the program sees
// it, is the script: one character per byte, lines ended by CR LF. Positions
// and selections are given in the script's characters.
class ScriptBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ScriptBox(QWidget *parent = nullptr);

    QString scriptText() const;
    void setScriptText(const QString &text);
    // Shows a script file's bytes (see scriptFileToDisplay), in pieces of
    // about PieceBytes cut after an LF, so that a large file can show
    // progress and let the window answer between them. After each piece
    // but the last, betweenPieces (when given) is told how many bytes are
    // in; when it returns false the box is emptied and this returns false.
    // The box then holds what one setPlainText() of the whole would give,
    // with no undo steps.
    static constexpr qsizetype PieceBytes = 256 * 1024;
    [[nodiscard]] bool setScriptFile(const QByteArray &bytes, bool lfEndsLines,
                                     const std::function<bool(qsizetype loaded)> &betweenPieces = {});
    // Cheaper than scriptText().isEmpty() for a large script.
    bool isScriptEmpty() const;

    qsizetype selStart() const;
    qsizetype selLength() const;
    QString selectedScript() const;
    // Selects length characters from start (script positions).
    void selectScript(qsizetype start, qsizetype length);
    // Replaces the selection by text (a script piece), as typing would.
    void replaceSelection(const QString &text);

    // The first character of text that a script file cannot hold (one byte a
    // character); a null QChar when there is none. The control pictures the
    // box shows for lone CR, LF and other control bytes map back to bytes.
    static QChar firstUnsavable(const QString &text);

    // A one-line note over the text (about the file as read), with a tool
    // tip that explains it; an empty note hides it.
    void setNote(const QString &note, const QString &toolTip = QString());
    QString note() const;

protected:
    // Characters a script file cannot hold are refused however they come
    // (typed, pasted, dropped, from an input method), with a note beside the
    // box, so that nothing is ever saved as "?".
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refuse(QChar ch);
    void placeNote();

    QLabel *m_note = nullptr;
};
