// The process-wide store of named variables and small named tables.
#include <gtest/gtest.h>

#include <functional>

#include "data/VisRegistry.h"
#include "platform/Cp1251.h"
#include "platform/ModuleState.h"
#include "support/ErrorOf.h"

using namespace plexa;
using namespace plexa::data;

namespace {

// Tests here share one process-wide registry, so anything a test registers stays until the
// registry is reset. The fixture therefore relies only on ObUnitWork being present, not on its
// current value.
class VisRegistryTest : public ::testing::Test {
protected:
    // The library registers 12002 "ObUnitWork" itself when it is loaded
    // (and after every reset); the fixture makes sure it is there.
    void SetUp() override {
        // The lookup comes first because registering 12002 a second time would throw.
        if (!Registry().findVariable(12002))
            Registry().registerVariable(12002, "ObUnitWork", TVariant(false), vkBoolean);
    }
};

// Registers an extra variable and changes the load-time one, then resets, so both effects of the
// reset can be seen: 777 is gone and 12002 is back with its first value.
TEST_F(VisRegistryTest, OneInstancePerProcessUntilResetWhichKeepsOnlyTheLoadTimeVariables) {
    EXPECT_EQ(&Registry(), &Registry());
    Registry().registerVariable(777, "Scratch", TVariant(int16_t(1)), vkSmallInt);
    // Set to true first, so that the false read after the reset can only come from a new
    // registration and not from a value that survived.
    Registry().setBoolean(12002, true);
    plexa::ModuleState::Instance().Reset();
    // findVariable reports a missing variable with null, while variable() throws. That is why the
    // presence checks use the former.
    EXPECT_EQ(Registry().findVariable(777), nullptr);
    ASSERT_NE(Registry().findVariable(12002), nullptr);
    EXPECT_FALSE(Registry().booleanValue("ObUnitWork"));
}

TEST_F(VisRegistryTest, VariablesAreFoundByIdentifierAndByNameIgnoringCase) {
    TVistrelVariable& v = Registry().variable(12002);
    // Compares addresses, not values: both lookups must lead to the same stored object, so a
    // change made through one is seen through the other.
    EXPECT_EQ(&Registry().variable("OBUNITWORK"), &v);
    EXPECT_EQ(Registry().findVariable("obunitwork"), &v);
    EXPECT_EQ(Registry().findVariable(1), nullptr);
    EXPECT_EQ(Registry().findVariable("Other"), nullptr);
    EXPECT_EQ(v.kind(), vkBoolean);
    // The value given at registration does not count as an assignment. Only after a setter has run
    // does the typed setter test expect this flag to be true.
    EXPECT_FALSE(v.assigned());
}

TEST_F(VisRegistryTest, FailuresCarryTheirMessages) {
    TVistrelRegistry& r = Registry();
    // Must come before the table runs: the "array name twice" row needs a "Units" array to collide
    // with, which its "UNITS" does without regard to case.
    r.registerArray("Units", {TVariant("A")}, {TVariant(1)});
    const struct {
        const char* what;
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {"identifier twice", [&] { r.registerVariable(12002, "Other", TVariant(1), vkSmallInt); },
         "There is existing variable with 12002 ID."},
        {"name in lower case", [&] { r.registerVariable(1, "obunitwork", TVariant(1), vkSmallInt); },
         "There is existing variable with \"obunitwork\" name."},
        {"missing identifier", [&] { r.variable(7); }, "Variable with 7 ID does not exists."},
        {"set on missing identifier", [&] { r.setText(7, "x"); }, "Variable with 7 ID does not exists."},
        {"missing name", [&] { r.variable("Nope"); }, "Variable with \"Nope\" name does not exists."},
        {"boolean of missing name", [&] { r.booleanValue("Nope"); },
         "Variable with \"Nope\" name does not exists."},
        {"bounds 5 and 4",
         [&] {
             // Six field names against five kinds. The row is called "bounds 5 and 4" after the
             // highest zero-based indexes of the two lists.
             r.registerArray("Arr", {TVariant("A"), TVariant("B"), TVariant("C"), TVariant("D"), TVariant("E"),
                                     TVariant("F")},
                             {TVariant(1), TVariant(1), TVariant(1), TVariant(1), TVariant(1)});
         },
         "Different array bounds for \"Arr\" array."},
        {"array name twice", [&] { r.registerArray("UNITS", {TVariant("A")}, {TVariant(1)}); },
         "Array with name \"UNITS\" already exists."},
        {"field twice", [&] { r.registerArray("Dup", {TVariant("A"), TVariant("a")}, {TVariant(1), TVariant(1)}); },
         "Field \"a\" already exists."},
        {"missing array", [&] { r.array("Nope"); }, "Can not find \"Nope\" array."},
    };
    for (const auto& c : cases) {
        // Names the row in the failure output, since several rows expect the same message.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::ErrorOf<EVistrelRegistryException>(c.action), c.message);
    }
}

TEST_F(VisRegistryTest, RefusedArrayRegistrationLeavesNoArrayBehind) {
    // The first "A" is acceptable and the clash shows only at the second, so a registration that
    // added the array before checking its fields would leave a partial one behind.
    EXPECT_THROW(Registry().registerArray("Dup", {TVariant("A"), TVariant("A")}, {TVariant(1), TVariant(1)}),
                 EVistrelRegistryException);
    EXPECT_EQ(Registry().findArray("Dup"), nullptr);
    // The name must also be free again, otherwise a corrected second attempt would fail as a
    // duplicate.
    EXPECT_NO_THROW(Registry().registerArray("Dup", {TVariant("A"), TVariant("B")}, {TVariant(1), TVariant(1)}));
}

TEST_F(VisRegistryTest, TypedSettersStoreValueKindAndAssigned) {
    TVistrelRegistry& r = Registry();
    r.registerVariable(1, "Title", TVariant(), vkText);
    // Registered as text although a small integer is stored later: the kind must follow the setter
    // used, not the registration.
    r.registerVariable(2, "Count", TVariant(), vkText);
    r.setText(1, std::string("Община"_w));
    r.setSmallInt(2, int16_t{-7});
    r.setBoolean(12002, true);
    const struct {
        int id;
        TVariant value;
        uint8_t kind;
    } expected[] = {
        {1, TVariant(std::string("Община"_w)), vkText},
        {2, TVariant(int16_t{-7}), vkSmallInt},
        {12002, TVariant(true), vkBoolean},
    };
    for (const auto& e : expected) {
        const TVistrelVariable& v = r.variable(e.id);
        EXPECT_EQ(v.value(), e.value) << e.id;
        EXPECT_EQ(v.kind(), e.kind) << e.id;
        EXPECT_TRUE(v.assigned()) << e.id;
    }
    // Reads back by name what was set by identifier, in another letter case.
    EXPECT_TRUE(r.booleanValue("obunitwork"));
}

// The stored kind need not be boolean: the text "True" reads as true and the number 0 as false.
TEST_F(VisRegistryTest, BooleanValueConvertsTheStoredValue) {
    TVistrelRegistry& r = Registry();
    r.registerVariable(3, "AsText", TVariant("True"), vkText);
    r.registerVariable(4, "AsNumber", TVariant(int16_t{0}), vkSmallInt);
    EXPECT_FALSE(r.booleanValue("ObUnitWork"));
    EXPECT_TRUE(r.booleanValue("AsText"));
    EXPECT_FALSE(r.booleanValue("AsNumber"));
}

TEST_F(VisRegistryTest, RecordFieldsAreStoredByPositionOfTheName) {
    TVistrelRegistry& r = Registry();
    r.registerArray("Units", {TVariant("A"), TVariant("B")}, {TVariant(1), TVariant(3)});
    TVistrelArray& units = r.array("units");
    ASSERT_EQ(units.fields().size(), 2u);
    EXPECT_EQ(units.fields()[1].name, "B");
    // The second list of registerArray gives the kinds by position, so the 3 passed for "B" comes
    // back as vkSmallInt.
    EXPECT_EQ(units.fields()[1].kind, vkSmallInt);

    // addRecord returns the zero-based index of the new record, which is what record() takes.
    EXPECT_EQ(r.addRecord(units), 0u);
    EXPECT_EQ(r.addRecord(units), 1u);
    TVistrelRecord& second = r.record(units, 1);
    // "b" is matched to field "B" without regard to case and resolved to position 1, so 42 lands
    // in values()[1] while values()[0] stays empty.
    r.setRecordField(second, "b", TVariant(int16_t{42}));
    ASSERT_EQ(second.values().size(), 2u);
    EXPECT_TRUE(second.values()[0].isEmpty());
    EXPECT_EQ(second.values()[1], TVariant(int16_t{42}));
    EXPECT_EQ(second.fieldValue("B"), TVariant(int16_t{42}));
    // Records of one array keep separate values: writing to record 1 leaves record 0 empty.
    EXPECT_TRUE(r.record(units, 0).values()[1].isEmpty());

    r.clearArray(units);
    EXPECT_EQ(units.recordCount(), 0u);
    // Index 0 was valid before the clearing. It is refused now because the valid range follows the
    // current record count.
    EXPECT_THROW(r.record(units, 0), EVistrelRegistryException);
}

TEST_F(VisRegistryTest, UnknownFieldNameIsAnIndexError) {
    Registry().registerArray("Units", {TVariant("A")}, {TVariant(1)});
    TVistrelArray& units = Registry().array("Units");
    TVistrelRecord& rec = Registry().record(units, Registry().addRecord(units));
    // A wrong field name raises the variant index error and not EVistrelRegistryException, so a
    // handler for registry errors alone may miss it.
    const std::string message =
        test::ErrorOf<EVariantBadIndexError>([&] { Registry().setRecordField(rec, "C", TVariant(1)); });
    // Only a fragment is compared, which leaves the rest of the wording open.
    EXPECT_NE(message.find("out of range"), std::string::npos) << message;
}

}  // namespace
