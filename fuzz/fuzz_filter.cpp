// Feeds filter texts to ado::Recordset::SetFilter over a small fixture record set that holds
// every kind of field a filter meets: numbers, text (Chinese, quotes, pattern characters),
// dates, date-times, decimals, Booleans, Nulls and a binary field.
// Input: the filter text itself.
//
// A filter is either refused with an ado::Error, which leaves the previous filter in force, or
// applied: the cursor on the first row seen, no more rows than there are, the same rows each
// time, and the same rows in parentheses. Any other exception is a fault.

#include "FuzzSupport.h"
#include "data/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <exception>

namespace {

const QString kPreviousFilter = QStringLiteral("l_xgbz > 1");

ado::RecordsetPtr makeFixture() {
    const ado::RecordsetPtr recordset = ado::Recordset::Create({
        {QStringLiteral("l_id"), ado::adInteger},
        {QStringLiteral("l_xgbz"), ado::adInteger},
        {QStringLiteral("vc_fundcode"), ado::adVarWChar, 20},
        {QStringLiteral("vc_fundname"), ado::adVarWChar, 100},
        {QStringLiteral("d_djrq"), ado::adDBDate},
        {QStringLiteral("d_cqrq"), ado::adDBTimeStamp},
        {QStringLiteral("en_dwsqje"), ado::adDecimal, 0, 18, 2},
        {QStringLiteral("en_qyfe"), ado::adDouble},
        {QStringLiteral("b_valid"), ado::adBoolean},
        {QStringLiteral("vc_memo"), ado::adVarWChar, 200},
        {QStringLiteral("bin_sign"), ado::adVarBinary, 16},
    });
    const QVariant null;
    const auto date = [](int y, int m, int d) {
        return QVariant(QDate(y, m, d));
    };
    const auto at = [](int y, int m, int d, int h, int min, int s, int ms = 0) {
        return QVariant(QDateTime(QDate(y, m, d), QTime(h, min, s, ms)));
    };
    const QList<QVariantList> rows = {
        {1, 1, "000001", "华夏成长", date(2024, 1, 31), at(2024, 2, 1, 9, 30, 0), 1234.56, 0.5,
         true, "O'Brien", QByteArray("ab")},
        {2, 2, "001", "稳健成长混合", date(2024, 3, 1), null, -12, 1e3, false, null, null},
        {3, 3, "110011", "Growth 成长 Fund", null, at(2023, 12, 31, 23, 59, 59, 999), null, null,
         null, "100%_done", QByteArray()},
        {4, 4, "%_*", "", date(2024, 2, 29), at(2024, 2, 29, 0, 0, 0), 0, -0.0, true, "", null},
        {5, 1, null, "债券A", date(1, 1, 1), at(9999, 12, 31, 23, 59, 59), 99999999.99, 1e-9, false,
         "tab\there", QByteArray("\0", 1)},
        {6, 2, "000001", "华夏成长", date(2024, 1, 31), at(2024, 2, 1, 9, 30, 0), 1234.56, 0.5,
         true, "same as row 1", null},
        {7, null, "ABC", "abc", date(2000, 2, 29), null, 0.01, 2.5, null, "'quoted'", null},
    };
    for (const QVariantList& row : rows)
        recordset->AppendRow(row);
    return recordset;
}

const ado::RecordsetPtr& fixture() {
    static const ado::RecordsetPtr recordset = makeFixture();
    return recordset;
}

/// The bookmarks of the rows a filter lets through, in order.
QList<ado::Bookmark> rowsSeen(ado::Recordset& recordset) {
    QList<ado::Bookmark> rows;
    for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext())
        rows.append(recordset.CurrentBookmark());
    return rows;
}

/// The rows `text` lets through on a fresh clone; refused with ado::Error like SetFilter.
QList<ado::Bookmark> rowsThrough(const QString& text) {
    const ado::RecordsetPtr clone = fixture()->Clone();
    clone->SetFilter(text);
    return rowsSeen(*clone);
}

void checkApplied(ado::Recordset& recordset, const QString& text) {
    const int count = recordset.RecordCount();
    qzfuzz::check(count <= fixture()->RecordCount(), "a filter sees no more rows than there are");
    qzfuzz::check(count == 0 ? recordset.Bof() && recordset.Eof()
                             : recordset.AbsolutePosition() == 1,
                  "an applied filter puts the cursor on the first row");
    const QList<ado::Bookmark> rows = rowsSeen(recordset);
    qzfuzz::check(rows.size() == count, "RecordCount counts the rows a walk sees");
    qzfuzz::check(QSet<ado::Bookmark>(rows.begin(), rows.end()).size() == rows.size(),
                  "a filter shows each row once");
    qzfuzz::check(rowsThrough(text) == rows, "a filter lets the same rows through each time");

    if (text.trimmed().isEmpty())
        return;
    // One more pair of parentheses changes nothing, unless it passes the nesting limit.
    try {
        qzfuzz::check(rowsThrough(u'(' + text + u')') == rows,
                      "a filter in parentheses lets the same rows through");
    } catch (const ado::Error& error) {
        qzfuzz::check(text.contains(u'('), "a filter that parses also parses in parentheses",
                      QString::fromUtf8(error.what()));
    }
}

void checkRefused(const ado::Recordset& recordset, const ado::Error& error, int previousCount) {
    qzfuzz::check(*error.what() != '\0', "a refused filter says why");
    qzfuzz::check(recordset.Filter() == kPreviousFilter, "a refused filter keeps the previous one",
                  recordset.Filter());
    qzfuzz::check(recordset.RecordCount() == previousCount,
                  "a refused filter keeps the previous rows");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    try {
        fixture()->Clone()->SetFilter(kPreviousFilter);
    } catch (const std::exception& error) {
        qzfuzz::fail("the fixture record set cannot be built", QString::fromUtf8(error.what()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ado::RecordsetPtr recordset = fixture()->Clone();
    recordset->SetFilter(kPreviousFilter);
    const int previousCount = recordset->RecordCount();
    try {
        try {
            recordset->SetFilter(text);
        } catch (const ado::Error& error) {
            checkRefused(*recordset, error, previousCount);
            return 0;
        }
        checkApplied(*recordset, text);
    } catch (const ado::Error& error) {
        qzfuzz::fail("a filter that was applied once is refused the next time",
                     QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        qzfuzz::fail("SetFilter throws only ado::Error", QString::fromUtf8(error.what()));
    }
    return 0;
}
