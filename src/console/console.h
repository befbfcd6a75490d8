#pragma once

#include "windows/childwindow.h"

#include <QString>

// The console: the one serial port, the transmit and receive windows, the
// input line and the status line.
class Console : public ChildWindow
{
    Q_OBJECT
public:
    explicit Console(ComMain *main);

    // The serial control's tag: "BUSY" while a write runs, "CLOSED" after the
    // console is created and after every close.
    QString portTag() const { return m_portTag; }
    void setPortTag(const QString &tag) { m_portTag = tag; }

    bool isPortOpen() const;
    void CloseCom();

protected:
    void Form_Load();
    void Form_QueryUnload(bool &cancel) override;

private:
    QString m_portTag;
};
