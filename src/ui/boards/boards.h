// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/windows/childwindow.h"

#include <QList>
#include <QString>

class BoardPicture;
class QLabel;

// The board image window: the chosen board's picture, stretched to the
// window, with yellow callouts that keep their places on the picture at any
// size; or the start instructions before a board is chosen. Its signals must
// be connected directly: each is expected to have run when emit returns.
class Boards : public ChildWindow
{
    Q_OBJECT
public:
    Boards(QWidget *parent, Globals &globals);

    // Tag of the board whose picture is shown; empty when none (never
    // "Custom"). Setting it shows nothing yet: SelectImage() does.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // Shows the picture of CurrentImageIndex, sizes the window to its
    // proportions (unless placeWindow is false: the caller has placed it) and
    // refreshes the tips.
    void SelectImage(bool placeWindow = true);
    // Back to the start instructions, with no board picture.
    void showStartInstructions();
    // Fits the shown picture and its callouts to the window.
    void FitBoardImage();

    void BdPix_Click(int index);
    void ImgStretcher_Click();

    // The tool tip of a row's picture box.
    static QString pictureTip(int row);

signals:
    // The window wants the proportions of a picture of this size (only the
    // ratio and the maxima count); the layout places it.
    void fitToPictureWanted(double width, double height);
    // The tips of tag belong in the Help tab now.
    void tipsWanted(const QString &tag);
    // The user closes the window: the View menu stops showing it as open.
    void closing();
    // The window was closed while the program goes on: the layout gives its
    // room to the others.
    void closed();

protected:
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel) override;

private:
    void fitStartLabel();

    QString m_tag;
    // The start instructions (object name "boardStartLabel").
    QLabel *m_startLabel = nullptr;
    // One picture box per catalogue row that has a picture, null otherwise
    // (object name "boardPicture" and the row).
    QList<QWidget *> m_pictureBoxes;
    // The callouts inside each picture box, in the order they are fitted.
    QList<QList<QLabel *>> m_calloutLabels;
    // Stretches the shown board's picture over its box.
    BoardPicture *m_stretcher = nullptr;
};
