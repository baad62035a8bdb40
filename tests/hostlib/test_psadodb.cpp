// Key look-up over a record set by index fields, one or several, as the review rules find each
// selected row in a copy of the list.

#include "Psadodb.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds three records on which the tests look up rows by key. Neither number column is unique by
// itself: 7 and 1 both occur twice, and just the pair tells the rows apart. The index fields and
// the record set can be set in either order, after which Locate moves to the matching row and
// GetFieldValue reads from it.
ado::RecordsetPtr records() {
    auto recordset = ado::Recordset::Create({{QStringLiteral("L_ZTBH"), ado::adInteger},
                                             {QStringLiteral("L_ID"), ado::adInteger},
                                             {QStringLiteral("vc_llr"), ado::adVarWChar}});
    recordset->AppendRow({7, 1, QStringLiteral("2")});
    recordset->AppendRow({7, 2, QStringLiteral("3")});
    recordset->AppendRow({9, 1, QVariant()});
    return recordset;
}

TEST(PsADOData, LocatesByOneIndexField) {
    qz::TpsADOData data;
    data.SetIndexFields(QStringLiteral("L_ID"));
    data.SetRecordset(records());
    ASSERT_TRUE(data.Locate(2));
    // Field names are matched without regard to case.
    EXPECT_EQ(data.GetFieldValue(QStringLiteral("VC_LLR")).toString(), QStringLiteral("3"));
    EXPECT_FALSE(data.Locate(5));
    // A failed look-up leaves the position alone, so this is still the row with key 2.
    EXPECT_EQ(data.GetFieldValue(QStringLiteral("vc_llr")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(data.GetFieldValue(QStringLiteral("nope")).isNull());
}

TEST(PsADOData, LocatesBySeveralIndexFieldsInEitherOrderOfSetting) {
    qz::TpsADOData data;
    data.SetRecordset(records());
    // Blanks around the names and the empty entry after the last comma are dropped.
    data.SetIndexFields(QStringLiteral(" L_ZTBH , L_ID,"));
    EXPECT_EQ(data.IndexFields(), QStringLiteral("L_ZTBH,L_ID"));
    // Finds the third record; its last field is null, unlike that of {7, 1}.
    ASSERT_TRUE(data.Locate(QVariantList{9, 1}));
    EXPECT_TRUE(data.GetFieldValue(QStringLiteral("vc_llr")).isNull());
    EXPECT_FALSE(data.Locate(QVariantList{9}));       // key of the wrong length
    EXPECT_FALSE(data.Locate(QVariantList{9, 1}, 2)); // no other search type
}

TEST(PsADOData, AnIndexFieldTheRecordSetLacksFindsNothing) {
    qz::TpsADOData data;
    data.SetIndexFields(QStringLiteral("L_ID,missing"));
    data.SetRecordset(records());
    // One unknown index field spoils the whole key, although L_ID alone would match.
    EXPECT_FALSE(data.Locate(QVariantList{1, 1}));
    qz::TpsADOData empty;
    EXPECT_FALSE(empty.Locate(1));
    EXPECT_TRUE(empty.GetFieldValue(QStringLiteral("L_ID")).isNull());
}

} // namespace
