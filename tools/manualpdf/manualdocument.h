// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manualblock.h"

#include <QList>
#include <QMarginsF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextFormat>

#include <memory>

class QPaintDevice;
class QTextCursor;
class QTextFrame;
class QTextList;
class QTextTable;
class QTextDocument;

// The manual as a paginated QTextDocument: a title page with the table of
// contents, then the chapters. Fonts are measured for the paint device the
// pages will be drawn on, and every length (page size, margins) is in that
// device's units, so what is laid out here is exactly what gets drawn.
//
// Pagination keeps a heading on the page of the text it introduces and moves
// an example block that would be cut by a page end to the next page (with
// the short lead-in paragraph that announces it), unless the block is longer
// than a page.
class ManualDocument
{
public:
    ManualDocument(const QList<ManualBlock> &blocks, QPaintDevice *device, const QSizeF &pageSize,
                   const QMarginsF &margins);
    ~ManualDocument();

    QTextDocument *document() const { return m_doc.get(); }
    // The first line of the title block; empty without one.
    QString title() const { return m_title; }
    bool hasTitlePage() const { return m_hasTitlePage; }
    int pageCount() const;
    // The chapter heading in force at the top of a page counted from 0 (or
    // starting there); empty before the first chapter.
    QString chapterOnPage(int page) const;
    QStringList warnings() const { return m_warnings; }

private:
    struct Chapter
    {
        QString text;
        QTextBlock block;
        int page = -1; // counted from 0; -1 until laid out
        qreal top = 0; // device pixels from the top of the first page
    };
    struct Keep
    {
        QTextBlock heading;             // a heading to keep with what follows, or
        QTextFrame *example = nullptr;  // an example block to keep whole,
        QTextBlock leadIn;              // with the short paragraph announcing it
    };

    void build(const QList<ManualBlock> &blocks);
    void insertTitle(const ManualBlock &block);
    void insertContents(const QList<ManualBlock> &blocks);
    void insertHeading(const ManualBlock &block);
    void insertParagraph(const ManualBlock &block);
    void insertItem(const ManualBlock &block);
    void insertExample(const ManualBlock &block);
    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &charFormat);
    void checkContentsList(const QStringList &listed, const QStringList &chapters, int line);

    void paginate();
    bool keepHeading(const QTextBlock &heading);
    bool keepExample(const Keep &keep);
    bool fillContents();
    qreal lineTop(const QTextBlock &block) const;
    qreal lineBottom(const QTextBlock &block, int lines) const;
    int pageOf(qreal y) const;
    bool atPageTop(qreal y) const;
    qreal pt(qreal points) const;
    qreal devicePt(qreal points) const;
    qreal toFormat(qreal devicePixels) const;

    std::unique_ptr<QTextDocument> m_doc;
    std::unique_ptr<QTextCursor> m_cursor;
    QPaintDevice *m_device = nullptr;
    QSizeF m_pageSize;
    QMarginsF m_margins;
    bool m_atEmptyBlock = true;     // the cursor stands in an empty block that the next text may use
    QTextList *m_list = nullptr;    // the list that the next item joins
    QTextList *m_lastNumbered = nullptr; // the numbered list an example block interrupted
    ManualBlock::Kind m_listKind = ManualBlock::Kind::Paragraph;
    QString m_title;
    bool m_hasTitlePage = false;
    QTextTable *m_contents = nullptr;
    QList<Chapter> m_chapters;
    QList<Keep> m_keeps;
    QSet<int> m_headings;           // block numbers of the headings
    QTextBlock m_firstBodyBlock;
    QStringList m_warnings;
};
