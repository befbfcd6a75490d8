// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/linepanel.h"

#include "session/controllines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
// One input line: its label, its bit in the ControlLines inputs mask, and the tooltip's
// explanation.
struct Lamp
{
    const char *name;
    quint8 bit;
    const char *meaning;
};
// The order here is the order of the lamps from left to right and of m_lamps; the loops below
// assume exactly these 4 entries.
constexpr Lamp Lamps[] = {
    {"CTS", InputLines::ClearToSend, "Clear To Send: the board is ready to take data"},
    {"DSR", InputLines::DataSetReady, "Data Set Ready: the board is present and ready"},
    {"DCD", InputLines::CarrierDetect, "Data Carrier Detect"},
    {"RI", InputLines::RingIndicator, "Ring Indicator"},
};

// Each button gets NoFocus, so a click on it leaves the keyboard focus in the window that had it.
QToolButton *panelButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

LinePanel::LinePanel(QWidget *parent, const ControlLines &lines)
    : QWidget(parent),
      m_lines(lines)
{
    setObjectName(QStringLiteral("linePanel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        m_lamps[i] = new QLabel(this);
        // This gives object names such as "lampCTS", one per entry of Lamps.
        m_lamps[i]->setObjectName(QStringLiteral("lamp") + QLatin1String(Lamps[i].name));
        m_lamps[i]->setTextFormat(Qt::RichText);
        layout->addWidget(m_lamps[i]);
    }
    layout->addSpacing(6);
    m_dtr = panelButton(QStringLiteral("DTR"), QStringLiteral("dtrSwitch"), this);
    m_rts = panelButton(QStringLiteral("RTS"), QStringLiteral("rtsSwitch"), this);
    m_break = panelButton(QStringLiteral("Break"), QStringLiteral("breakButton"), this);
    // DTR and RTS toggle and show a state; Break is a plain push button.
    m_dtr->setCheckable(true);
    m_rts->setCheckable(true);
    m_break->setToolTip(QStringLiteral(" Send a break: the line held at space for %1 ms. ").arg(BreakMs));
    layout->addWidget(m_dtr);
    layout->addWidget(m_rts);
    layout->addWidget(m_break);

    // on is the state the click toggled the button to, which is only a request; refresh then
    // resets the button to what ControlLines reports.
    connect(m_dtr, &QToolButton::clicked, this, [this](bool on) {
        emit switchClicked(OutputLine::Dtr, on);
        refresh(); // the button shows the line as the lines hold it, whatever the click did
    });
    connect(m_rts, &QToolButton::clicked, this, [this](bool on) {
        emit switchClicked(OutputLine::Rts, on);
        refresh();
    });
    connect(m_break, &QToolButton::clicked, this, &LinePanel::breakClicked);
    // Every change in ControlLines redraws the lamps and switches; the call below draws the
    // starting state.
    connect(&m_lines, &ControlLines::changed, this, &LinePanel::refresh);
    refresh();
}

void LinePanel::setBreakRunning(bool running)
{
    // While a break runs, the button stays drawn pressed and disabled, so a second break cannot
    // start over a running one.
    m_break->setDown(running);
    m_break->setEnabled(!running);
}

void LinePanel::refresh()
{
    const bool available = m_lines.inputsAvailable();
    const QString reason = m_lines.unavailableReason();
    for (int i = 0; i < 4; ++i) {
        // Example: with only the ClearToSend bit set, the CTS lamp is green and the other three
        // are dark.
        const bool on = m_lines.inputs() & Lamps[i].bit;
        // On: a green lamp; off: a dark one; not known: a hollow grey ring
        // and the name greyed.
        const QString lamp = !available ? QStringLiteral("<span style=\"color:#a0a0a0\">&#9675;</span>")
                             : on       ? QStringLiteral("<span style=\"color:#00b000\">&#9679;</span>")
                                        : QStringLiteral("<span style=\"color:#505050\">&#9679;</span>");
        const QString name = available ? QLatin1String(Lamps[i].name)
                                       : QStringLiteral("<span style=\"color:#909090\">%1</span>")
                                             .arg(QLatin1String(Lamps[i].name));
        m_lamps[i]->setText(lamp + QStringLiteral("&nbsp;") + name);
        // Tooltips read, for example, " Ring Indicator. Off. " or, when the inputs cannot be read,
        // " Data Carrier Detect. Not available: " followed by the reason.
        m_lamps[i]->setToolTip(
            QStringLiteral(" %1. ").arg(QLatin1String(Lamps[i].meaning))
            + (available ? (on ? QStringLiteral("On. ") : QStringLiteral("Off. ")) : QStringLiteral("Not available: ") + reason + QLatin1Char(' ')));
    }
    showSwitch(m_dtr, OutputLine::Dtr);
    showSwitch(m_rts, OutputLine::Rts);
}

void LinePanel::showSwitch(QToolButton *button, OutputLine line)
{
    const bool on = m_lines.isOn(line);
    const bool driven = m_lines.drivenByHandshake(line);
    const QString name = line == OutputLine::Dtr ? QStringLiteral("DTR") : QStringLiteral("RTS");
    // A line driven by a handshake shows as checked and cannot be clicked, whatever isOn says; for
    // example, RTS under the CTS/RTS handshake is checked, disabled and explains why.
    button->setChecked(on || driven);
    button->setEnabled(!driven);
    if (driven)
        button->setToolTip(line == OutputLine::Dtr
                               ? QStringLiteral(" Driven by the DTR/DSR handshake (the DTR box). ")
                               : QStringLiteral(" Driven by the CTS/RTS handshake. "));
    else
        button->setToolTip(QStringLiteral(" %1 is %2: click to switch it %3. ")
                               .arg(name, on ? QStringLiteral("on") : QStringLiteral("off"),
                                    on ? QStringLiteral("off") : QStringLiteral("on")));
}
