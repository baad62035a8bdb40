#pragma once
// Lets GoogleTest print Qt values in failure messages as text instead of bytes.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QVariant& value, std::ostream* out) {
    if (value.isNull())
        *out << "Null";
    else
        *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
