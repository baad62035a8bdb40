#pragma once
// The ADO XML persistence format: a record set saved as
//   <xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
//        xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
//        xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
//     <s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
//       <s:AttributeType name='L_ID' rs:number='1' rs:keycolumn='true'>
//         <s:datatype dt:type='int' dt:maxLength='4' rs:maybenull='false'/></s:AttributeType>
//       <s:extends type='rs:rowbase'/></s:ElementType></s:Schema>
//     <rs:data><z:row L_ID='1'/></rs:data></xml>
// one attribute per non-Null value, a missing attribute being Null. An empty attribute is an
// empty text or an empty binary value, and Null in columns of other types.
//
// Reading matches namespaces by their URIs, whatever the prefixes (declared on the root or on
// the schema and data elements); the z namespace is '#' followed by the schema's id. Columns:
// `name` is the row attribute, `rs:name` (when given) the field's name; rs:number orders them
// when every column has one, document order otherwise. Types from dt:type (string, int, i1, i2,
// i4, i8, ui1, ui2, ui4, ui8, r4, r8, float, number, boolean, dateTime, dateTime.iso8601tz,
// date, time, uuid, bin.hex) refined by rs:dbtype (currency, numeric, decimal, str, timestamp,
// variantdate), rs:fixedlength and rs:long; dt:maxLength, rs:precision, rs:scale,
// rs:maybenull (true when absent), rs:nullable, rs:keycolumn, rs:hidden, rs:writeunknown and
// rs:write become the field's size, precision, scale, attributes and hidden flag. Rows inside
// rs:insert are read as rows; rs:update and rs:delete (unsent batch changes) are refused.
// Bounds on outside input: at most 256 MiB of UTF-8, no DOCTYPE (so no entities beyond XML's
// five and character references), and nothing nested inside rows.
//
// A long text is read on the calling thread and idle threads of Qt's global pool, up to eight
// in all and never more than the process's cores; the environment variable QZ_XML_READ_THREADS
// sets how many may take part (1: the calling thread alone). The answer is the same whatever
// the number. Chunks of a long list that hold plain rows alone are read straight from their
// bytes, without a document tree; QZ_XML_ROW_SCAN=0 turns that off (the answer is the same
// either way). After a load of 64 MiB or more the memory it freed is given back to the system
// (malloc_trim), so that one large list does not leave the process that much larger.

#include "data/Recordset.h"

#include <QByteArray>
#include <QString>

namespace ado {

/// Reads a record set saved in the ADO XML persistence format. Answers null, with the reason
/// in `error` when given, for a text that is not such a record set: not well-formed XML, a
/// DOCTYPE, characters that cannot be in XML (U+FFFD, the mark of bytes that were not UTF-8,
/// is counted among them), over 256 MiB, no schema or data section, an unknown type, a row
/// attribute the schema does not declare, or a value that does not convert to its column's
/// type (the reason names row, column and value). `error` is cleared on success.
RecordsetPtr XmlToRecordset(const QString& xml, QString* error = nullptr);

/// Reads a record set from the UTF-8 bytes of such a document (a file's or a reply's bytes as
/// they come), with the same answers as XmlToRecordset, without making a text of them: bytes
/// that are not UTF-8 are refused where they stand (a refusal names the byte). The bytes are let
/// go as soon as every row is read, before the record set's columns are put together: pass them
/// with std::move, so that their memory is given back then (a copy the caller keeps stays).
RecordsetPtr XmlBytesToRecordset(QByteArray utf8, QString* error = nullptr);

/// Writes the rows `recordset` sees, in its order, in the same format (schema + rs:data), with
/// the customary prefixes and their namespace declarations on the root and no XML declaration.
/// A field whose name cannot be an XML attribute name is written as c<N> with rs:name. Reading
/// the text back gives the same fields and values. Throws Error, naming the row and the field,
/// for a text that an XML document cannot hold, not even as a character reference: control
/// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired
/// surrogates.
QString RecordsetToXml(const Recordset& recordset);

} // namespace ado
