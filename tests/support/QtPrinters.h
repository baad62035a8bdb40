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
    if (value.isNull()) {
        *out << "Null";
    } else if (value.typeId() == QMetaType::QVariantList) {
        // A list (a variant array) element by element, as its text would be empty.
        *out << '[';
        const QVariantList elements = value.toList();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            if (i > 0)
                *out << ", ";
            PrintTo(elements.at(i), out);
        }
        *out << ']';
    } else {
        *out << value.typeName() << '(' << value.toString().toStdString() << ')';
    }
}
