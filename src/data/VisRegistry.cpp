/*
 * Stores variables, found by identifier or name, and named arrays of records, all by linear search
 * with letter case ignored under Windows-1251. The find functions return nullptr for a missing
 * entry, while variable() and array() build on them and raise instead; the setters and
 * booleanValue go through variable(). Entries must be registered before use, since lookups create
 * nothing. Each record points back to its array and asks it to turn a field name into a position.
 * Registry() hands out the one shared instance.
 */
#include "data/VisRegistry.h"
#include "platform/ModuleState.h"

#include "platform/Cp1251.h"

namespace plexa::data {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

[[noreturn]] void fail(const std::string& message) { throw EVistrelRegistryException(message); }

}  // namespace

TVistrelVariable::TVistrelVariable(int identifier, std::string name, TVariant value, uint8_t kind)
    : identifier_(identifier), name_(std::move(name)), value_(std::move(value)), kind_(kind) {}

// The kind is replaced together with the value, so it follows the last setter and not the
// registration. Nothing here turns assigned_ back to false.
void TVistrelVariable::assign(const TVariant& value, uint8_t kind) {
    value_ = value;
    kind_ = kind;
    assigned_ = true;
}

// The values start empty, one for each field, and the array's field list does not change after
// construction, so positions stay valid. The record holds a plain pointer to its array, which must
// outlive it.
TVistrelRecord::TVistrelRecord(const TVistrelArray& owner)
    : owner_(&owner), values_(owner.fields().size()) {}

// Reading and writing a field both pass through here, so an unknown name raises before values_ is
// indexed. The exception is not the registry's own type, so a handler for
// EVistrelRegistryException does not catch it.
std::size_t TVistrelRecord::position(const std::string& fieldName) const {
    const int index = owner_->fieldIndex(fieldName);
    if (index < 0)
        throw EVariantBadIndexError("Variant array index out of range: " + quoted(fieldName) +
                                    " is not a field of the " + quoted(owner_->name()) + " array.");
    return static_cast<std::size_t>(index);
}

const TVariant& TVistrelRecord::fieldValue(const std::string& fieldName) const {
    return values_[position(fieldName)];
}

void TVistrelRecord::setFieldValue(const std::string& fieldName, TVariant value) {
    values_[position(fieldName)] = std::move(value);
}

TVistrelArray::TVistrelArray(std::string name, std::vector<TVistrelField> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

int TVistrelArray::fieldIndex(const std::string& fieldName) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (cp1251::equalIgnoringCase1251(fields_[i].name, fieldName)) return static_cast<int>(i);
    return -1;
}

std::size_t TVistrelArray::addRecord() {
    // Each record is its own heap object, so references obtained from record() survive later
    // additions; clear() ends them.
    records_.push_back(std::make_unique<TVistrelRecord>(*this));
    return records_.size() - 1;
}

TVistrelRecord& TVistrelArray::record(std::size_t index) {
    if (index >= records_.size())
        fail("Record index " + std::to_string(index) + " is out of bounds for " + quoted(name_) + " array.");
    return *records_[index];
}

void TVistrelRegistry::registerVariable(int identifier, const std::string& name, const TVariant& initial,
                                        uint8_t kind) {
    // Both checks run before the variable is stored, so a refused registration changes nothing.
    // The initial value does not count as an assignment.
    if (findVariable(identifier)) fail("There is existing variable with " + std::to_string(identifier) + " ID.");
    if (findVariable(name)) fail("There is existing variable with " + quoted(name) + " name.");
    variables_.push_back(std::make_unique<TVistrelVariable>(identifier, name, initial, kind));
}

TVistrelVariable* TVistrelRegistry::findVariable(int identifier) const {
    for (const auto& v : variables_)
        if (v->identifier() == identifier) return v.get();
    return nullptr;
}

TVistrelVariable* TVistrelRegistry::findVariable(const std::string& name) const {
    for (const auto& v : variables_)
        if (cp1251::equalIgnoringCase1251(v->name(), name)) return v.get();
    return nullptr;
}

TVistrelVariable& TVistrelRegistry::variable(int identifier) const {
    if (TVistrelVariable* v = findVariable(identifier)) return *v;
    // fail() does not return, so no value is needed after it.
    fail("Variable with " + std::to_string(identifier) + " ID does not exists.");
}

TVistrelVariable& TVistrelRegistry::variable(const std::string& name) const {
    if (TVistrelVariable* v = findVariable(name)) return *v;
    fail("Variable with " + quoted(name) + " name does not exists.");
}

// Like the other setters, this raises for an unregistered identifier. It also makes the variable
// vkText, even if it was registered with another kind.
void TVistrelRegistry::setText(int identifier, const std::string& value) {
    variable(identifier).assign(TVariant(value), vkText);
}

void TVistrelRegistry::setSmallInt(int identifier, int16_t value) {
    variable(identifier).assign(TVariant(value), vkSmallInt);
}

void TVistrelRegistry::setBoolean(int identifier, bool value) {
    variable(identifier).assign(TVariant(value), vkBoolean);
}

// The stored kind need not be boolean: the text "true" and a nonzero number both read as true.
// Text that is neither such a word nor a number raises EVariantTypeCastError.
bool TVistrelRegistry::booleanValue(const std::string& name) const { return variable(name).value().asBoolean(); }

void TVistrelRegistry::registerArray(const std::string& name, const std::vector<TVariant>& fieldNames,
                                     const std::vector<TVariant>& fieldKinds) {
    // The loop below uses one index for both lists, so their sizes must be equal before it starts.
    if (fieldNames.size() != fieldKinds.size()) fail("Different array bounds for " + quoted(name) + " array.");
    if (findArray(name)) fail("Array with name " + quoted(name) + " already exists.");
    // The fields are checked before the array joins the registry, so a
    // refused registration leaves no half-built array behind.
    std::vector<TVistrelField> fields;
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        const std::string fieldName = fieldNames[i].asString();
        // Each name is compared with those already accepted, ignoring case, so "Code" followed by
        // "CODE" is refused.
        for (const auto& f : fields)
            if (cp1251::equalIgnoringCase1251(f.name, fieldName)) fail("Field " + quoted(fieldName) + " already exists.");
        fields.push_back({fieldName, static_cast<uint8_t>(fieldKinds[i].asInteger())});
    }
    arrays_.push_back(std::make_unique<TVistrelArray>(name, std::move(fields)));
}

TVistrelArray* TVistrelRegistry::findArray(const std::string& name) const {
    for (const auto& a : arrays_)
        if (cp1251::equalIgnoringCase1251(a->name(), name)) return a.get();
    return nullptr;
}

TVistrelArray& TVistrelRegistry::array(const std::string& name) const {
    if (TVistrelArray* a = findArray(name)) return *a;
    fail("Can not find " + quoted(name) + " array.");
}

namespace {
struct TRegistryHolder {
    std::unique_ptr<TVistrelRegistry> registry;
};

// Returns a reference to the stored pointer so that Registry() can fill it in place.
std::unique_ptr<TVistrelRegistry>& registrySlot() {
    return ModuleSlot<TRegistryHolder>().registry;
}
}  // namespace

TVistrelRegistry& Registry() {
    auto& slot = registrySlot();
    // Only the first call finds the slot empty; later calls return the same object.
    if (!slot) slot = std::make_unique<TVistrelRegistry>();
    return *slot;
}


}  // namespace plexa::data
