#pragma once
// ActiveRowScope: for its lifetime, the fields of one data set read row `recNo` instead of the
// cursor's row; RecNo and GetBookmark answer for that row too. The cursor does not move and no
// notification is sent, so a grid can paint row after row, and the handlers it calls while
// painting a row read that row through the ordinary field API. Scopes nest: each restores
// the row (or the cursor) that was active before it. A number outside the rows makes every
// field read Null. An ADO data set's record set stands on the scoped row while the scope lives
// (at its end for a number beyond the rows) and goes back with it. Costs two integers; no
// allocation.
//
// Moves and changes (Next, Locate, Delete...) still act on the cursor, never on the scoped row.
// The data set must outlive the scope; a null data set makes a scope that does nothing.

namespace vcl {

class TDataSet;

class ActiveRowScope {
public:
    ActiveRowScope(TDataSet* dataSet, int recNo);
    ~ActiveRowScope();

    ActiveRowScope(const ActiveRowScope&) = delete;
    ActiveRowScope& operator=(const ActiveRowScope&) = delete;

private:
    TDataSet* m_dataSet;
    bool m_wasScoped = false;
    int m_previousRecNo = 0;
};

} // namespace vcl
