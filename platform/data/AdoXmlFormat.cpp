/*
 * Translates between the type names of an ADO XML schema and DataTypeEnum, and tests whether a
 * column name can stand as a row attribute. Reading goes through typeFromNames, whose empty answer
 * makes the reader refuse the column; namesOfType is the way back. The two mirror each other only
 * together with the fixed and long flags, since several types share one pair of names. The
 * functions keep no state, so they can be called in any order.
 */
#include "data/AdoXmlFormat.h"

namespace ado::detail::xml {

std::optional<DataTypeEnum> typeFromNames(std::string_view type, std::string_view dbType,
                                          bool fixedLength, bool isLong) {
    // The empty entry stands for an absent rs:dbtype. Matching is exact, so "Currency" is refused.
    static constexpr std::string_view knownDbTypes[] = {
        "", "currency", "numeric", "decimal", "str", "wstr", "timestamp", "variantdate"};
    bool known = false;
    for (const std::string_view candidate : knownDbTypes)
        known = known || candidate == dbType;
    // Checked before the type name: "int" with an unlisted rs:dbtype gives nothing, while "int"
    // with "currency" passes and is still adInteger.
    if (!known)
        return std::nullopt;
    const bool currency = dbType == "currency";

    if (type == "string") {
        const bool narrow = dbType == "str";
        // Fixed is tested before long, so a column flagged as both becomes adChar or adWChar.
        if (fixedLength)
            return narrow ? adChar : adWChar;
        if (isLong)
            return narrow ? adLongVarChar : adLongVarWChar;
        return narrow ? adVarChar : adVarWChar;
    }
    if (type == "int" || type == "i4")
        return adInteger;
    if (type == "i1")
        return adTinyInt;
    if (type == "i2")
        return adSmallInt;
    if (type == "i8")
        return currency ? adCurrency : adBigInt;
    if (type == "ui1")
        return adUnsignedTinyInt;
    if (type == "ui2")
        return adUnsignedSmallInt;
    if (type == "ui4")
        return adUnsignedInt;
    if (type == "ui8")
        return adUnsignedBigInt;
    if (type == "r4")
        return adSingle;
    if (type == "r8" || type == "float")
        return currency ? adCurrency : adDouble;
    if (type == "number") {
        if (currency)
            return adCurrency;
        // Without an rs:dbtype, "number" falls to adNumeric.
        return dbType == "decimal" ? adDecimal : adNumeric;
    }
    if (type == "boolean")
        return adBoolean;
    // Only "variantdate" gives adDate; an absent rs:dbtype gives adDBTimeStamp.
    if (type == "dateTime" || type == "dateTime.iso8601tz")
        return dbType == "variantdate" ? adDate : adDBTimeStamp;
    if (type == "date")
        return adDBDate;
    if (type == "time")
        return adDBTime;
    if (type == "uuid")
        return adGUID;
    if (type == "bin.hex") {
        if (fixedLength)
            return adBinary;
        return isLong ? adLongVarBinary : adVarBinary;
    }
    return std::nullopt;
}

TypeNames namesOfType(DataTypeEnum type) {
    switch (type) {
    case adSmallInt:
        return {"i2", nullptr};
    case adInteger:
        return {"int", nullptr};
    case adTinyInt:
        return {"i1", nullptr};
    case adUnsignedTinyInt:
        return {"ui1", nullptr};
    case adUnsignedSmallInt:
        return {"ui2", nullptr};
    case adUnsignedInt:
        return {"ui4", nullptr};
    case adBigInt:
        return {"i8", nullptr};
    case adUnsignedBigInt:
        return {"ui8", nullptr};
    case adSingle:
        return {"r4", nullptr};
    case adDouble:
        return {"float", nullptr};
    // Reads back as adCurrency only because of the second name; "i8" alone would become adBigInt.
    case adCurrency:
        return {"i8", "currency"};
    case adDecimal:
        return {"number", "decimal"};
    case adNumeric:
        return {"number", "numeric"};
    case adBoolean:
        return {"boolean", nullptr};
    case adDate:
        return {"dateTime", "variantdate"};
    case adDBTimeStamp:
        return {"dateTime", "timestamp"};
    case adDBDate:
        return {"date", nullptr};
    case adDBTime:
        return {"time", nullptr};
    case adGUID:
        return {"uuid", nullptr};
    // The three share one pair: "string" with "str" reads back as adChar when fixed, adLongVarChar
    // when long, otherwise adVarChar.
    case adChar:
    case adVarChar:
    case adLongVarChar:
        return {"string", "str"};
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
        return {"string", nullptr};
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return {"bin.hex", nullptr};
    case adEmpty:
        break;
    }
    // Reached by adEmpty and by values outside the enumeration, which are written as wide text.
    return {"string", nullptr};
}

bool isPlainAttributeName(const QString& name) {
    // XML reserves names beginning with "xml" in any case, so "XmlId" fails. The empty test also
    // guards name[0] below.
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    // Digits, '-' and '.' may follow but not lead: "2nd" fails, "_2nd" passes.
    if (!name[0].isLetter() && name[0] != QLatin1Char('_'))
        return false;
    for (const QChar c : name) {
        // A colon fails here too; in a row it would be taken for a namespace prefix.
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
        if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace ado::detail::xml
