#pragma once

#include <QPlainTextEdit>
#include <QString>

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

    qsizetype selStart() const;
    qsizetype selLength() const;
    QString selectedScript() const;
    // Selects length characters from start (script positions).
    void selectScript(qsizetype start, qsizetype length);
    // Replaces the selection by text (a script piece), as typing would.
    void replaceSelection(const QString &text);
};
