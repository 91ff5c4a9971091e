// Parameters: condition texts, sub-conditions, lookup, binding rule, setters.
#include <gtest/gtest.h>

#include <functional>

#include "data/SimpleQuery.h"
#include "platform/Cp1251.h"
#include "support/ErrorOf.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// Fragments are compared as exact text, brackets and blanks included, because condition and where
// texts are built from them. The table also fixes which names an operator uses: between takes both
// markers, the two null checks use only the column, and in writes P without a colon, so there it
// goes in as plain text and not as a marker.
TEST(SimpleParamTest, EveryOperatorWritesItsFragment) {
    const struct {
        TSqlOperator op;
        const char* fragment;
    } cases[] = {
        {soContaining, "(C containing :P)"}, {soStarting, "(C starting :P)"},
        {soEqual, "(C = :P)"},               {soLess, "(C < :P)"},
        {soLessOrEqual, "(C <= :P)"},        {soGreater, "(C > :P)"},
        {soGreaterOrEqual, "(C >= :P)"},     {soLike, "(C like :P)"},
        {soBetween, "(C between :P and :Q)"}, {soIn, "(C in (P))"},
        {soIsNull, "(C is null)"},           {soIsNotNull, "(C is not null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConditionFragment(c.op, "C", "P", "Q"), c.fragment) << int(c.op);
}

TEST(SimpleParamTest, UnknownOperatorIsRefused) {
    TSimpleParam p("X");
    // Without a value the parameter would write no condition of its own, as the "nothing" case of
    // the condition texts shows, and the unknown operator would have no text to spoil.
    p.setAsInteger(1);
    constexpr auto unknown = static_cast<TSqlOperator>(12);
    p.setSqlOperator(unknown);
    for (const std::function<void()>& action :
         {std::function<void()>([] { ConditionFragment(unknown, "C", "P", "Q"); }),
          std::function<void()>([&] { p.conditionText(); })}) {
        EXPECT_EQ(test::ErrorOf<ESimpleParamException>(action), "Unknow SQL Clause!!!");
    }
}

// One running number is shared by all kinds of sub-condition. A between takes a single number for
// both of its values and marks the second with a "b", so the third sub-condition gives X_in_3 and
// X_in_3b. These names become markers in the statement, so they must differ from each other.
TEST(SimpleParamTest, SubConditionsAreNamedAfterTheOwnerAndCounted) {
    TSimpleParam p("X");
    // The reference is kept while two more sub-conditions are added and is read only afterwards,
    // so adding must not move the earlier ones in memory.
    TSimpleParam& greater = p.addGreater();
    TSimpleParam& in = p.addIn(scOr);
    TSimpleParam& between = p.addBetween(TVariant(1), TVariant(9));
    EXPECT_EQ(greater.name(), "X_in_1");
    EXPECT_EQ(in.name(), "X_in_2");
    EXPECT_EQ(between.name(), "X_in_3");
    // Stops the test here on null, because the next line goes through the pointer.
    ASSERT_NE(between.secondValue(), nullptr);
    EXPECT_EQ(between.secondValue()->name(), "X_in_3b");
    EXPECT_EQ(greater.secondValue(), nullptr);
    EXPECT_TRUE(greater.listMember && in.listMember && between.listMember);
    EXPECT_FALSE(p.listMember);
    EXPECT_EQ(in.combination(), scOr);
    EXPECT_EQ(in.sqlOperator(), soIn);
    EXPECT_EQ(between.value(), TVariant(1));
    EXPECT_EQ(between.secondValue()->value(), TVariant(9));
    EXPECT_EQ(p.subConditions().count(), 3u);
}

// The types are compared, not the contents: 1 and "9" are refused although the text could be read
// as a number. Two texts pass.
TEST(SimpleParamTest, BetweenNeedsValuesOfOneType) {
    TSimpleParam p("X");
    EXPECT_EQ(test::ErrorOf<ESimpleParamException>([&] { p.addBetween(TVariant(1), TVariant("9")); }),
              "TSimpleParam.Between AFirst and ASecond cannot be different types!!!");
    EXPECT_NO_THROW(p.addBetween(TVariant("A"), TVariant("Z")));
}

// The parameter's own condition comes first, if it has a value, and the sub-conditions follow in
// the order they were added. Each sub-condition brings the joiner that stands in front of it,
// "and" unless told otherwise, and the first part written drops its joiner. A null value counts as
// no value: it does not turn into "is null", which has to be asked for with its own operator.
TEST(SimpleParamTest, ConditionTextOfValueAndSubConditions) {
    const struct {
        const char* what;
        std::function<void(TSimpleParam&)> build;
        std::string text;
    } cases[] = {
        {"value", [](TSimpleParam& p) { p.setAsInteger(5); }, "(PER_ID = :PER_ID)"},
        {"own operator", [](TSimpleParam& p) { p.setAsInteger(5); p.setSqlOperator(soGreaterOrEqual); },
         "(PER_ID >= :PER_ID)"},
        {"no value, one sub", [](TSimpleParam& p) { p.addGreater(); }, "(PER_ID > :PER_ID_in_1)"},
        {"no joiner before the first part", [](TSimpleParam& p) { p.addGreater(scOr); p.addLess(scOr); },
         "(PER_ID > :PER_ID_in_1) or (PER_ID < :PER_ID_in_2)"},
        {"value then subs",
         [](TSimpleParam& p) {
             // The null check takes number 1 although its text shows no marker, so the between
             // that follows is numbered 2: PER_ID_in_2 and PER_ID_in_2b. The parts are not
             // bracketed together, so SQL's own precedence of "and" over "or" applies.
             p.setAsInteger(5);
             p.addIsNull(scOr);
             p.addBetween(TVariant(1), TVariant(2));
         },
         "(PER_ID = :PER_ID) or (PER_ID is null) and (PER_ID between :PER_ID_in_2 and :PER_ID_in_2b)"},
        {"null value", [](TSimpleParam& p) { p.setNull(TFieldType::ftInteger); }, ""},
        {"nothing", [](TSimpleParam&) {}, ""},
    };
    for (const auto& c : cases) {
        TSimpleParam p("PER_ID");
        c.build(p);
        EXPECT_EQ(p.conditionText(), c.text) << c.what;
    }
}

// A parameter's combination is the joiner in front of it, not behind it: C carries the "or" that
// separates it from B.
TEST(SimpleParamTest, WhereTextJoinsConditionsByCombination) {
    TSimpleParams list;
    list.add("A").setAsInteger(1);
    list.add("B").setAsInteger(2);
    TSimpleParam& c = list.add("C");
    c.setAsInteger(3);
    c.setCombination(scOr);
    EXPECT_EQ(list.whereText(), "(A = :A) and (B = :B) or (C = :C)");

    // A parameter that writes nothing leaves no joiner behind.
    TSimpleParams sparse;
    // EMPTY1 writes nothing, so A counts as the first part and gets no joiner. The "or" of EMPTY2
    // goes away with it, and the one in the result is B's own. EMPTY3 leaves nothing dangling at
    // the end.
    sparse.add("EMPTY1");
    sparse.add("A").setAsInteger(1);
    sparse.add("EMPTY2").setCombination(scOr);
    TSimpleParam& b = sparse.add("B");
    b.setAsInteger(2);
    b.setCombination(scOr);
    sparse.add("EMPTY3");
    EXPECT_EQ(sparse.whereText(), "(A = :A) or (B = :B)");

    TSimpleParams none;
    none.add("X");
    EXPECT_EQ(none.whereText(), "");
}

// Names are matched without regard to case in both lookups. They differ in depth: find also
// reaches sub-conditions and second values, while exists looks only at the parameters added to the
// list itself. The collision rule of fillStatementParams follows the same split.
TEST(SimpleParamTest, FindLooksIntoSubConditionsAndSecondValuesExistsDoesNot) {
    TSimpleParams list;
    list.add("PLAIN");
    TSimpleParam& a = list.add("A");
    a.addGreater();
    a.addBetween(TVariant(1), TVariant(2));
    const struct {
        const char* name;
        // Compared by address, so a copy with the same name would fail the check.
        const TSimpleParam* found;
        bool exists;
    } cases[] = {
        {"plain", &list[0], true},
        {"a", &a, true},
        {"a_IN_1", &a.subConditions()[0], false},
        {"A_in_2b", a.subConditions()[1].secondValue(), false},
        {"A_in_3", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.find(c.name), c.found) << c.name;
        EXPECT_EQ(list.exists(c.name), c.exists) << c.name;
    }
    list.remove("plain");
    EXPECT_FALSE(list.exists("PLAIN"));
    EXPECT_EQ(list.count(), 1u);
}

class FillStatementParamsTest : public ::testing::Test {
protected:
    // Declared before the query, which keeps its address: members are built in this order and
    // destroyed in the reverse one, so the database outlives the query.
    TSimpleDatabase db_{dtFirebird};  // never connected
    TSimpleQuery query_{&db_};
    TSimpleParams values_, where_;
};

// The check runs over the names the statement uses, so a name present in both lists does no harm
// while the statement leaves it out. A null where list is accepted and then nothing can collide.
TEST_F(FillStatementParamsTest, SameNameInBothListsIsRefusedOnlyWhenTheStatementUsesIt) {
    values_.add("ID").setAsInteger(1);
    where_.add("ID").setAsInteger(2);
    EXPECT_EQ(test::ErrorOf<ESimpleParamException>([&] { query_.fillStatementParams({"ID"}, &values_, &where_); }),
              "FillQueryParams: You cannot have param with same name in where clause!!!");
    EXPECT_NO_THROW(query_.fillStatementParams({"OTHER"}, &values_, &where_));
    EXPECT_NO_THROW(query_.fillStatementParams({"ID"}, &values_, nullptr));
}

TEST_F(FillStatementParamsTest, ValuesFirstThenWhereDeepUnknownStaysUnbound) {
    TSimpleParam& x = values_.add("X");
    x.addLess();                                   // X_in_1, found deep in the values
    where_.add("W").setAsInteger(7);
    TSimpleParam& y = where_.add("Y");
    y.addBetween(TVariant(1), TVariant(5));        // Y_in_1 and Y_in_1b, deep in the where list
    // The result runs parallel to the names: entry i is the parameter for name i, and null where
    // neither list knows it. "x_in_1" comes from the values, the next two from the where list, and
    // "NONE" stays null without an error.
    const auto bound = query_.fillStatementParams({"x_in_1", "W", "Y_IN_1B", "NONE"}, &values_, &where_);
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0], &x.subConditions()[0]);
    EXPECT_EQ(bound[1], &where_[0]);
    EXPECT_EQ(bound[2], y.subConditions()[0].secondValue());
    EXPECT_EQ(bound[3], nullptr);
}

TEST_F(FillStatementParamsTest, ACollisionNeedsTheNameAtTheTopOfTheWhereList) {
    // Found deep in the values and at the top of the where list: refused.
    values_.add("X").addLess();
    // It has no value and no conditions; the name alone is enough for the refusal.
    where_.add("X_in_1");
    EXPECT_THROW(query_.fillStatementParams({"X_in_1"}, &values_, &where_), ESimpleParamException);

    // At the top of the values and only deep in the where list: the value wins.
    TSimpleParams values, where;
    TSimpleParam& top = values.add("Y_in_1");
    where.add("Y").addLess();
    const auto bound = query_.fillStatementParams({"Y_in_1"}, &values, &where);
    EXPECT_EQ(bound.at(0), &top);
}

// Trimming takes blanks, CR, LF and backspaces from both ends but stops at a tab. From the front
// it removes "\b\n\r" and two blanks, then meets the tab and keeps it, which leaves "\tText".
TEST(SimpleParamSetterTest, StringSetterTrimsOnlyWithTheFlag) {
    const std::string raw = "\b\n\r  \tText \r\n\b";
    const struct {
        bool trim;
        std::string stored;
    } cases[] = {{true, "\tText"}, {false, raw}};
    for (const auto& c : cases) {
        TSimpleParam p("S");
        p.trimFlag = c.trim;
        p.setAsString(raw);
        EXPECT_EQ(p.value(), TVariant(c.stored)) << c.trim;
        EXPECT_EQ(p.dataType(), TFieldType::ftString);
    }
    // The string setter gives ftString to a fresh parameter but leaves a fixed-char type that was
    // set before.
    TSimpleParam fixed("F");
    fixed.setDataType(TFieldType::ftFixedChar);
    fixed.setAsString("AB");
    EXPECT_EQ(fixed.dataType(), TFieldType::ftFixedChar);
    EXPECT_EQ(fixed.asString(), "AB");
}

// A date is a count of days with the time as its fraction, so .75 is 18:00. The date setter drops
// the fraction without any flag, while the other two keep it unless stripTime is on. Stripping
// changes the value only: the type stays ftTimeStamp.
TEST(SimpleParamSetterTest, DateSettersAndTheStripTimeFlag) {
    const double when = 45366.75;  // a day at 18:00
    using Setter = void (TSimpleParam::*)(dates::TDateTime);
    const struct {
        const char* what;
        Setter set;
        bool strip;
        double stored;
        TFieldType type;
    } cases[] = {
        {"date", &TSimpleParam::setAsDate, false, 45366.0, TFieldType::ftDate},
        {"date-time", &TSimpleParam::setAsDateTime, false, when, TFieldType::ftTimeStamp},
        {"date-time stripped", &TSimpleParam::setAsDateTime, true, 45366.0, TFieldType::ftTimeStamp},
        {"timestamp", &TSimpleParam::setAsTimeStamp, false, when, TFieldType::ftTimeStamp},
        {"timestamp stripped", &TSimpleParam::setAsTimeStamp, true, 45366.0, TFieldType::ftTimeStamp},
    };
    for (const auto& c : cases) {
        TSimpleParam p("D");
        p.stripTime = c.strip;
        (p.*c.set)(when);
        EXPECT_EQ(p.dataType(), c.type) << c.what;
        EXPECT_DOUBLE_EQ(p.asDateTime(), c.stored) << c.what;
        EXPECT_DOUBLE_EQ(p.asDate(), 45366.0) << c.what;
        EXPECT_TRUE(p.bound()) << c.what;
    }
}

TEST(SimpleParamSetterTest, BlobFromTextKeepsTheBytes) {
    // The explicit length 3 is needed: without it the string would end at the leading zero byte.
    // The sample therefore holds a zero, a control byte and bytes above 0x7F, which a blob must
    // give back unchanged.
    const std::string bytes = std::string("\0\x01\xFF", 3) + std::string("Текст"_w);
    TSimpleParam p("B");
    p.setAsBlob(bytes);
    EXPECT_TRUE(p.isBlob());
    EXPECT_EQ(p.asString(), bytes);
}

}  // namespace
