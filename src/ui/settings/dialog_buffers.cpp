// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer frame: its buttons, its bars and the console captions that
// show whether each buffer is in use.

#include "ui/settings/dialog.h"

#include "core/settings/numbertext.h"
#include "ui/settings/comsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

namespace {

bool isOff(const QLabel *caption)
{
    return caption->text() == QLatin1String("OFF");
}

// The console captions' colours for a buffer that is OFF and one in use.
const QColor BufferOffColor(128, 128, 128);
const QColor BufferOnColor(0, 0, 128);

} // namespace

void Dialog::bufferButtonClicked(FrameButton button)
{
    ComSettingsValues cs = m_settings->values();
    switch (button) {
    case FrameButton::RestoreDefaults:
        cs.buffIn = QStringLiteral("1024");
        cs.buffOut = QStringLiteral("512");
        cs.xmtDelay = QStringLiteral("OFF");
        cs.rcvNull = 0;
        m_settings->setValues(cs);
        LongHistory->setChecked(false);
        break;
    case FrameButton::Ok:
        // The history choice is remembered in the user's settings file:
        // told only when it changed, so an OK that changes nothing leaves
        // the file as it was.
        if (LongHistory->isChecked() != m_longHistory) {
            m_longHistory = LongHistory->isChecked();
            emit longHistoryChanged(m_longHistory);
        }
        acceptSettings(XferFrame);
        break;
    case FrameButton::Cancel:
        cs.buffIn = m_buffInTag;
        cs.buffOut = m_buffOutTag;
        cs.xmtDelay = m_delayTag;
        cs.rcvNull = captionInt(m_rcvNullTag);
        m_settings->setValues(cs);
        closeFrame(XferFrame);
        emit settingsCancelled();
        break;
    }
    bringBarsInLine();
    if (button == FrameButton::Cancel)
        putBackConsoleCaptions();
}

// Cancel changes nothing, so the console's captions keep the colours they had
// when the frame opened; only grey follows the buffer, being shown exactly
// while it is OFF.
void Dialog::putBackConsoleCaptions()
{
    const struct
    {
        QLabel *caption;
        QColor &told;
        void (Dialog::*changed)(const QColor &);
        const QColor &opening;
    } buffers[] = {{BuffIn, m_recvCaptionColor, &Dialog::receiveCaptionColorChanged, m_recvCaptionOpening},
                   {BuffOut, m_sendCaptionColor, &Dialog::transmitCaptionColorChanged, m_sendCaptionOpening}};
    for (const auto &b : buffers) {
        // bringBarsInLine has painted the buffer's state; a caption grey at
        // the opening but in use now keeps the colour of one in use.
        if (isOff(b.caption) || b.opening == BufferOffColor)
            continue;
        setCaptionColor(b.told, b.changed, b.opening);
    }
}

// The bars follow the captions after every button. A caption outside its
// bar's range (only a script can write one) ends up clamped to the range,
// and every caption is rewritten from its bar, so caption and bar agree.
void Dialog::bringBarsInLine()
{
    const struct
    {
        QScrollBar *bar;
        QLabel *caption;
        QColor &told;
        void (Dialog::*changed)(const QColor &);
    } buffers[] = {{ScrollRcv, BuffIn, m_recvCaptionColor, &Dialog::receiveCaptionColorChanged},
                   {ScrollXmt, BuffOut, m_sendCaptionColor, &Dialog::transmitCaptionColorChanged}};
    for (const auto &b : buffers) {
        b.bar->setValue(isOff(b.caption) ? 0 : captionInt(b.caption->text()));
        snapBufferBar(b.bar, b.caption);
        setCaptionColor(b.told, b.changed, isOff(b.caption) ? BufferOffColor : BufferOnColor);
    }
    ScrollDelay->setValue(isOff(XMTdelay) ? -1 : captionInt(XMTdelay->text()));
    ScrollDelay_Change();
}

void Dialog::snapBufferBar(QScrollBar *bar, QLabel *caption)
{
    const int value = bar->value();
    // A value that comes from a caption or the program is cut down to its
    // step. While the thumb is held it goes to the nearest step instead: the
    // pointer places it only to the pixel, worth up to two thirds of a step,
    // and a press on the thumb that does not move it must not lose a step.
    const int snapped = bar->isSliderDown() ? (value + 256) / 512 * 512 : (value / 512) * 512;
    if (snapped != value) {
        bar->setValue(snapped); // runs the change event again
        return;
    }
    caption->setText(value == 0 ? QStringLiteral("OFF") : QString::number(value));
}

void Dialog::ScrollRcv_Change()
{
    snapBufferBar(ScrollRcv, BuffIn);
}

void Dialog::ScrollXmt_Change()
{
    snapBufferBar(ScrollXmt, BuffOut);
}

void Dialog::ScrollDelay_Scroll()
{
    const int value = ScrollDelay->value();
    XMTdelay->setText(value < 0 ? QStringLiteral("OFF") : signedDecimal(value));
}

void Dialog::ScrollDelay_Change()
{
    ScrollDelay_Scroll();
    const QString tip = QStringLiteral(" Set (mSec) interval between ")
        + (ScrollDelay->value() < 0 ? QStringLiteral("transmitted characters. Block mode is set.")
                                    : QStringLiteral("transmitted characters. Character mode is set."));
    XMTdelay->setToolTip(tip);
    XmtDelayLabel->setToolTip(tip);
}
