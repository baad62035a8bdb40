#pragma once
// A grid over a small list for the export and print tests: a hidden key column, a coded state,
// a name, a date and a decimal with a display format, a hidden field, a column without a field,
// sorted by the key downwards.

#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "grid/TDBGridEh.h"

#include <QTemporaryDir>
#include <QWidget>

namespace qztest {

/// A nullable, updatable column of the list; decimals have 18 digits with 2 places.
ado::FieldInfo exportColumn(const char* name, ado::DataTypeEnum type, bool hidden = false);

class ExportGrid {
public:
    /// `rows` rows; the first three are always "Alpha", "稳健成长" and "<&\"'>".
    explicit ExportGrid(int rows = 3);

    vcl::TColumnEh* add(const char* field, const char* title, int width = 64);

    QWidget window;
    vcl::TADODataSet dataSet;
    vcl::TDataSource source;
    vcl::TDBGridEh* grid;
};

/// An export folder for as long as it lives; none again afterwards.
class ExportFolderScope {
public:
    explicit ExportFolderScope(const QString& folder);
    ~ExportFolderScope();
    ExportFolderScope(const ExportFolderScope&) = delete;
    ExportFolderScope& operator=(const ExportFolderScope&) = delete;
};

} // namespace qztest
