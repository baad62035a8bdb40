/*
 * Translates a FormatFloat mask into a spreadsheet number format. The mask is split into its
 * positive, negative and zero sections, and each is converted on its own. Within a section, digit
 * places and literal text are collected as ordered pieces, literals are quoted where needed, and
 * the pieces are joined at the end.
 */
#include "ExcelNumberFormat.h"

#include "sys/FormatFloat.h"

#include <QStringList>

namespace qz {

namespace {

/// Characters a spreadsheet format shows as they stand, without quotes.
bool showsAsItStands(QChar c) {
    return QStringView(u"$-+():^{}<>=!&~ ").contains(c);
}

/// A literal text for a spreadsheet format: signs, brackets and blanks as they stand, every
/// other run in double quotes, a '"' escaped.
QString quoted(const QString& literal) {
    QString out;
    QString run;
    const auto flushRun = [&] {
        if (!run.isEmpty())
            out += u'"' + run + u'"';
        run.clear();
    };
    for (const QChar c : literal) {
        // The escaped quote must stand outside quoted text, so the pending run is closed first.
        if (c == u'"') {
            flushRun();
            out += QStringLiteral("\\\"");
        } else if (showsAsItStands(c)) {
            flushRun();
            out += c;
        } else {
            run += c;
        }
    }
    flushRun();
    return out;
}

/// Integer places with thousands grouping: "0" and "##0" become "#,##0", "0000" "0,000".
QString grouped(QString places) {
    while (places.size() < 4)
        places.prepend(u'#');
    return places.insert(places.size() - 3, u',');
}

// Integer places gather in one slot, at the first of them, even when literals lie between: "0-0"
// becomes "00-".
QString convertSection(const QString& section) {
    struct Piece {
        bool isPlaces;
        QString text;
    };
    QList<Piece> pieces;
    QString literal;
    QString integerPlaces;
    bool grouping = false;
    bool pastPoint = false;
    qsizetype integerAt = -1; // the piece where the integer places are written
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            pieces.append({false, quoted(literal)});
        literal.clear();
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the section as literal text, and the loop then
            // ends.
            const qsizetype end = section.indexOf(c, i + 1);
            literal += section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u',') {
            // A comma anywhere in the section only switches grouping on; its own position is
            // dropped.
            grouping = true;
        } else if (c == u'.') {
            if (pastPoint)
                continue; // only the first point counts
            flushLiteral();
            pastPoint = true;
            pieces.append({true, QStringLiteral(".")});
        } else if (c == u'0' || c == u'#') {
            flushLiteral();
            if (pastPoint) {
                pieces.append({true, QString(c)});
            } else {
                if (integerAt < 0) {
                    integerAt = pieces.size();
                    pieces.append({true, QString()});
                }
                integerPlaces += c;
            }
        } else {
            literal += c;
        }
    }
    flushLiteral();
    // Filled in last, since a comma may follow the digits: "#,##0.00" collects "###0", which is
    // regrouped to "#,##0". A section without integer places stays ungrouped.
    if (integerAt >= 0)
        pieces[integerAt].text = grouping ? grouped(integerPlaces) : integerPlaces;
    QString out;
    for (const Piece& piece : pieces)
        out += piece.text;
    return out;
}

} // namespace

QString ExcelNumberFormat(const QString& mask) {
    const QStringList sections = vcl::FormatFloatSections(mask);
    // An empty first section gives the general format, even when later sections have content.
    if (sections.first().isEmpty())
        return QStringLiteral("General");
    const QString positive = convertSection(sections.first());
    if (sections.size() == 1)
        return positive;
    // An empty negative section falls back to the positive format with a minus sign: "0.00;;'nil'"
    // becomes 0.00;-0.00;"nil".
    const QString negative =
        sections.at(1).isEmpty() ? u'-' + positive : convertSection(sections.at(1));
    // An empty zero section is left out because a spreadsheet would show nothing for zero; without
    // it, zero uses the positive format.
    if (sections.size() == 2 || sections.at(2).isEmpty())
        return positive + u';' + negative;
    return positive + u';' + negative + u';' + convertSection(sections.at(2));
}

} // namespace qz
