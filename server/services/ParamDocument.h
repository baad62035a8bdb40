#pragma once
// ParamDocument: a service's parameter document, read strictly. A document is one root element
// named param, Params or Param (in any case) whose attributes are the parameters: no child
// elements, no text, no DOCTYPE (so no entities beyond XML's own), no processing instructions,
// at most kMaxBytes of UTF-8. Each service names the attributes it takes; any other attribute,
// or one given twice, refuses the document. Names are matched exactly as the client writes
// them ("FundID", "ItemID", "ztbh").
//
// Character references are expanded here, not by the parser, so that every character of a value
// is seen: NUL and the other C0 control characters except tab, LF and CR are refused wherever
// they appear, written as they are or as a reference ("&#0;"), naming the parameter.
//
// Every reader refuses, with a ServiceError naming the parameter and quoting what arrived, a
// value that is not what the parameter holds; nothing of the document is ever placed into SQL.

#include "services/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace qzserver {

class ParamDocument {
public:
    static constexpr qsizetype kMaxBytes = 64 * 1024;
    /// At most this many account sets in one list parameter.
    static constexpr int kMaxListItems = 4096;

    /// Reads `text`, allowing the attributes `names`. Throws ServiceError when the text is not
    /// such a document.
    static ParamDocument parse(const QString& text, const QStringList& names);

    /// Whether the attribute is present.
    bool has(const QString& name) const;
    /// The attribute's text; throws ServiceError when it is missing.
    QString text(const QString& name) const;
    /// A whole number in [minimum, maximum], written as ASCII digits with an optional leading
    /// "-"; throws when missing, not such a number, or outside the range.
    qint64 integer(const QString& name, qint64 minimum, qint64 maximum) const;
    /// "0" or "1" as false or true (the review switch); throws otherwise.
    bool flag(const QString& name) const;
    /// A date written "yyyy-MM-dd" that exists in the calendar; throws otherwise.
    QDate date(const QString& name) const;
    /// An amount in `format` (see Decimal); throws when not a decimal or out of range.
    Decimal decimal(const QString& name, Decimal::Format format) const;
    /// Account-set numbers separated by commas ("1" or "1,2,5"; blanks around a number are
    /// allowed), each a positive whole number, duplicates dropped, order kept. An empty text is
    /// an empty list. Throws for anything else.
    QList<int> numberList(const QString& name) const;

private:
    std::map<QString, QString> m_attributes;
};

} // namespace qzserver
