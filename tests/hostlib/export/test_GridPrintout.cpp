// A grid printed to PDF and read back with poppler's pdfinfo and pdftotext: every page has the
// title, the header and its number; the rows run on from page to page in the grid's order,
// none lost or repeated; hidden columns stay out; the page turns to landscape when the columns
// need it; no text leaves the page.

#include "ExportFixture.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "export/GridPrintout.h"
#include "grid/TColumnEh.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct PdfWord {
    QString text;
    QRectF box;
};

struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;
    /// The page's words joined by blanks, line by line from the top, each line from the left.
    QString text() const {
        QList<PdfWord> sorted = words;
        std::sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
            return a.box.center().y() < b.box.center().y();
        });
        // Words of one printed line stand within a few points of each other.
        QList<QList<PdfWord>> lines;
        for (const PdfWord& word : sorted) {
            if (lines.isEmpty() ||
                word.box.center().y() - lines.last().first().box.center().y() > 3)
                lines.append(QList<PdfWord>());
            lines.last().append(word);
        }
        QStringList texts;
        for (QList<PdfWord>& line : lines) {
            std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) {
                return a.box.left() < b.box.left();
            });
            for (const PdfWord& word : line)
                texts << word.text;
        }
        return texts.join(u' ');
    }
};

/// The pages of `pdf` with their words and where each stands, from `pdftotext -bbox`.
QList<PdfPage> readPdf(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(60000));
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression tag(QString::fromLatin1(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" )re"
        R"re(yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(1) > 0) {
            pages.append({QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()), {}});
            continue;
        }
        if (pages.isEmpty())
            continue;
        const QPointF topLeft(match.captured(3).toDouble(), match.captured(4).toDouble());
        const QPointF bottomRight(match.captured(5).toDouble(), match.captured(6).toDouble());
        // The CJK font draws some ideographs and their radicals with one glyph, and the PDF's
        // text layer names such a glyph by the radical (⽇ for 日, ⻚ for 页): the page shows
        // the ideograph, so the words are read as such.
        QString word = match.captured(7);
        for (QChar& c : word)
            if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
                c = QString(c).normalized(QString::NormalizationForm_KC).front();
        word.replace(u'⻚', u'页').replace(u'⻓', u'长');
        word.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        pages.last().words.append({word, QRectF(topLeft, bottomRight)});
    }
    return pages;
}

void expectEveryWordOnItsPage(const QList<PdfPage>& pages) {
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (const PdfWord& word : pages[i].words)
            EXPECT_TRUE(QRectF(QPointF(0, 0), pages[i].size).contains(word.box))
                << "page " << i + 1 << ": " << word.text.toStdString();
}

class Printout : public ::testing::Test {
protected:
    /// Prints `list` to a PDF file and reads it back.
    QList<PdfPage> print(qztest::ExportGrid& list) {
        const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const qz::GridPrintout printout(list.grid->Columns(), list.dataSet,
                                        QStringLiteral("单位业绩报酬"));
        printout.SetUpPage(printer);
        QString error;
        EXPECT_TRUE(printout.Print(printer, &error)) << error.toStdString();
        return readPdf(pdf);
    }

    QTemporaryDir folder;
};

TEST_F(Printout, TwoHundredRowsRunOverPagesEachWithTitleHeaderAndNumber) {
    qztest::ExportGrid list(200);
    list.dataSet.SetRecNo(50);
    const QList<PdfPage> pages = print(list);
    ASSERT_GE(pages.size(), 3);
    QStringList names;
    static const QRegularExpression name(QStringLiteral("基金\\d+|稳健成长|Alpha|<&\"'>"));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString text = pages[i].text();
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_TRUE(text.startsWith(QStringLiteral("单位业绩报酬 状态 名称 登记日期 金额")))
            << text.left(80).toStdString();
        EXPECT_TRUE(
            text.endsWith(QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages.size())))
            << text.right(40).toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("编号")) || text.contains(QStringLiteral("s1")) ||
                     text.contains(QStringLiteral("secret")) ||
                     text.contains(QStringLiteral("选择")))
            << "hidden columns and columns without a field are not printed";
        for (auto it = name.globalMatch(text); it.hasNext();)
            names << it.next().captured();
    }
    QStringList expected;
    for (int id = 200; id >= 4; --id)
        expected << QStringLiteral("基金%1").arg(id);
    expected << QStringLiteral("<&\"'>") << QStringLiteral("稳健成长") << QStringLiteral("Alpha");
    EXPECT_EQ(names, expected) << "every row once, in the grid's order";
    EXPECT_TRUE(pages.last().text().contains(QStringLiteral("复核 稳健成长 -0.25")));
    EXPECT_TRUE(pages.last().text().contains(QStringLiteral("未复核 Alpha 2024-03-01 1,234.50")));
    expectEveryWordOnItsPage(pages);
    EXPECT_EQ(list.dataSet.RecNo(), 50) << "the grid's current row stays where it was";
}

TEST_F(Printout, AnEmptyListIsOnePageWithTheHeader) {
    qztest::ExportGrid list;
    list.dataSet.SetFilter(QStringLiteral("L_ID > 10"));
    list.dataSet.SetFiltered(true);
    const QList<PdfPage> pages = print(list);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first().text(),
              QStringLiteral("单位业绩报酬 状态 名称 登记日期 金额 第 1 页，共 1 页"));
}

struct WidthCase {
    const char* name;
    int columnWidth;
    bool landscape;
};

class PrintoutWidths : public Printout, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(PrintoutWidths, TurnTheTableToLandscapeAndKeepItOnThePage) {
    qztest::ExportGrid list(40);
    for (int i = 0; i < list.grid->Columns().Count(); ++i)
        list.grid->Columns()[i]->SetWidth(GetParam().columnWidth);
    const QList<PdfPage> pages = print(list);
    ASSERT_FALSE(pages.isEmpty());
    const QSizeF page = pages.first().size;
    EXPECT_EQ(page.width() > page.height(), GetParam().landscape)
        << page.width() << "x" << page.height();
    EXPECT_TRUE(pages.first().text().contains(QStringLiteral("状态 名称 登记日期 金额")));
    expectEveryWordOnItsPage(pages);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, PrintoutWidths,
    ::testing::Values(WidthCase{"NarrowColumnsStayPortrait", 120, false},
                      WidthCase{"ColumnsWiderThanPortraitTurnLandscape", 220, true},
                      WidthCase{"ColumnsWiderThanLandscapeAreScaledDown", 700, true}),
    qztest::ParamName());

} // namespace
