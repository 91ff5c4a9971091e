/*
 * Checks how a data set finds its fields by name: ASCII letter case is ignored, the first of two
 * equal names wins, and an unknown name gives -1. One test looks names up in a wide result, the
 * other changes the field list of a set that already holds a row. The look-up has to follow each
 * such change, and a copy must not share it with the original.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataSet.h"

namespace {

using plexa::data::TDataSet;
using plexa::data::TFieldDef;

// A result as wide as a document with its lines: enough names that the
// look-up table has to place some of them away from their first slot.
std::vector<TFieldDef> ManyFields() {
    std::vector<TFieldDef> defs;
    // The names take indexes 0 to 119, so ID_TEXT is at 120 and again at 122, with IN_PAYSUM at
    // 121 between them.
    for (int i = 0; i < 120; ++i) defs.push_back({"IN_FIELD" + std::to_string(i)});
    defs.push_back({"ID_TEXT"});
    defs.push_back({"IN_PAYSUM"});
    defs.push_back({"ID_TEXT"});  // a join can give two columns one name
    return defs;
}

TEST(DataSet, AFieldIsFoundByItsNameInEitherLetterCase) {
    TDataSet set;
    set.setFieldDefs(ManyFields());
    const struct {
        const char* name;
        int index;
        const char* why;
    } cases[] = {
        {"IN_FIELD0", 0, "the first"},
        {"IN_FIELD119", 119, "the last of the many"},
        {"in_paysum", 121, "lower case"},
        {"In_PaySum", 121, "mixed case"},
        {"ID_TEXT", 120, "of two fields of one name, the first"},
        {"IN_FIELD120", -1, "a name the result lacks"},
        {"IN_PAYSUM ", -1, "a trailing blank is part of the name"},
        {"IN_FIELD1\x80", -1, "only ASCII letters have another case"},
        {"", -1, "the empty name"},
    };
    for (const auto& c : cases) EXPECT_EQ(set.fieldIndex(c.name), c.index) << c.why;
}

TEST(DataSet, AnAddedFieldIsFoundAndTheOthersStay) {
    TDataSet set;
    EXPECT_EQ(set.fieldIndex("IN_ID"), -1) << "no fields at all";
    set.setFieldDefs({{"IN_ID"}, {"IN_PAYSUM"}});
    // The row is added while there are two fields, so the third one has to widen a row that
    // exists.
    set.appendRow({plexa::data::TVariant(int32_t{7}), plexa::data::TVariant(1.25)});
    set.addFieldDef({"IN_UNITNAME"});
    EXPECT_EQ(set.fieldIndex("in_unitname"), 2);
    EXPECT_EQ(set.fieldIndex("IN_PAYSUM"), 1);
    EXPECT_TRUE(set.fieldByName("IN_UNITNAME").isNull()) << "the rows got the new field as null";
    EXPECT_EQ(set.fieldByName("IN_ID").asInteger(), 7);

    const TDataSet copy = set;
    // Replaces the whole list, so the names of the earlier one must be gone from the look-up as
    // well.
    set.setFieldDefs({{"OTHER"}});
    EXPECT_EQ(copy.fieldIndex("IN_UNITNAME"), 2) << "a copy keeps its fields when the original changes";
    EXPECT_EQ(set.fieldIndex("IN_UNITNAME"), -1);
}

}  // namespace
