// Published properties read and written by name.

#include "ui/Properties.h"

#include "ui/TAction.h"
#include "ui/TFrame.h"

#include <gtest/gtest.h>

namespace {

// A frame that publishes an export action, a read-only flag and a number, as list frames do.
class ExportingFrame : public vcl::TFrame {
    Q_OBJECT
    Q_PROPERTY(vcl::TAction* acExcel READ acExcel)
    Q_PROPERTY(vcl::TAction* acPrint READ acPrint)
    Q_PROPERTY(bool IsVerifyEnabled READ IsVerifyEnabled)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
public:
    vcl::TAction* acExcel() const { return m_excel; }
    // Published but empty, so reading it by name has to give a null object, the same answer as for
    // a name that is not published.
    vcl::TAction* acPrint() const { return nullptr; }
    // The property has no WRITE function, so a write by name has nothing to call and must be
    // refused.
    bool IsVerifyEnabled() const { return false; }
    int RowCount() const { return m_rows; }
    void SetRowCount(int rows) { m_rows = rows; }

private:
    // Each frame makes its own action, so the pointer compared in the object test identifies this
    // very frame's property.
    vcl::TAction* m_excel = new vcl::TAction(this);
    int m_rows = 0;
};

} // namespace

TEST(Properties, NamesMatchIgnoringCase) {
    ExportingFrame frame;
    EXPECT_TRUE(vcl::IsPublishedProp(&frame, QStringLiteral("acExcel")));
    EXPECT_TRUE(vcl::IsPublishedProp(&frame, QStringLiteral("ACEXCEL")));
    EXPECT_TRUE(vcl::IsPublishedProp(&frame, QStringLiteral("isverifyenabled")));
    EXPECT_FALSE(vcl::IsPublishedProp(&frame, QStringLiteral("acFind")));
    EXPECT_FALSE(vcl::IsPublishedProp(&frame, QString()));
    // A null object is answered with false, not dereferenced.
    EXPECT_FALSE(vcl::IsPublishedProp(nullptr, QStringLiteral("acExcel")));
}

TEST(Properties, ReadAndWriteByName) {
    ExportingFrame frame;
    // The write goes through SetRowCount, so the member changes even though the name is given in
    // another case.
    EXPECT_TRUE(vcl::SetPropValue(&frame, QStringLiteral("rowcount"), 12));
    EXPECT_EQ(frame.RowCount(), 12);
    // Values convert to the property's type.
    EXPECT_TRUE(vcl::SetPropValue(&frame, QStringLiteral("RowCount"), QStringLiteral("34")));
    EXPECT_EQ(vcl::GetPropValue(&frame, QStringLiteral("RowCount")), QVariant(34));

    // Three refusals follow: text that is no number, a property without WRITE, and a name that was
    // never declared.
    EXPECT_FALSE(vcl::SetPropValue(&frame, QStringLiteral("RowCount"), QStringLiteral("many")));
    EXPECT_FALSE(vcl::SetPropValue(&frame, QStringLiteral("IsVerifyEnabled"), true));
    EXPECT_FALSE(vcl::SetPropValue(&frame, QStringLiteral("ReadOnly"), true));
    // Still 34 from the last successful write; a failed conversion must not store 0.
    EXPECT_EQ(frame.RowCount(), 34);
    // An unknown name reads as an invalid QVariant, which differs from a valid one holding 0 or
    // false.
    EXPECT_FALSE(vcl::GetPropValue(&frame, QStringLiteral("ReadOnly")).isValid());
}

TEST(Properties, ObjectPropertiesGiveTheirObject) {
    ExportingFrame frame;
    EXPECT_EQ(vcl::GetObjectProp(&frame, QStringLiteral("acexcel")), frame.acExcel());
    EXPECT_EQ(vcl::GetObjectProp(&frame, QStringLiteral("acPrint")), nullptr); // holds none
    // A number is published here but is no object, so the result is null.
    EXPECT_EQ(vcl::GetObjectProp(&frame, QStringLiteral("RowCount")), nullptr);
    EXPECT_EQ(vcl::GetObjectProp(&frame, QStringLiteral("acFind")), nullptr);
}

#include "test_Properties.moc"
