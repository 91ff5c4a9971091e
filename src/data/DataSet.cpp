/*
 * Keeps a result's rows in memory, with a shared, unchanging field list beside them. Names are
 * turned into positions through a hash table; values are then read by position from the current
 * row. The rows are held to the width of the field list whenever either changes, which reading by
 * position relies on.
 */
#include "data/DataSet.h"

#include "platform/Cp1251.h"

namespace plexa::data {

const std::string& TField::fieldName() const { return owner_->fieldDefs()[index_].name; }
TFieldType TField::dataType() const { return owner_->fieldDefs()[index_].type; }
const TVariant& TField::value() const { return owner_->currentValue(index_); }

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // Names are mostly written as the server gives them.
    return a == b || cp1251::equalIgnoringAsciiCase(a, b);
}

}  // namespace

TFieldList::TFieldList(std::vector<TFieldDef> defs) : defs_(std::move(defs)) {
    // The table has a power of two of slots, at least twice the field count: five fields get 16.
    // So the mask size - 1 can stand for a remainder, and a free slot is always left to end a
    // search.
    std::size_t size = 8;
    while (size < 2 * defs_.size()) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (indexOf(defs_[i].name) >= 0) continue;  // a later field of the same name is never found
        std::size_t slot = cp1251::hashIgnoringAsciiCase(defs_[i].name) & (size - 1);
        while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
        slots_[slot] = static_cast<int>(i) + 1;
    }
}

int TFieldList::indexOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    // The hash ignores letter case just as SameName does, otherwise equal names could start at
    // different slots. Reaching a free slot proves the name absent.
    for (std::size_t slot = cp1251::hashIgnoringAsciiCase(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const int index = slots_[slot] - 1;
        if (SameName(defs_[static_cast<std::size_t>(index)].name, name)) return index;
    }
    return -1;
}

const std::vector<TFieldDef>& TDataSet::fieldDefs() const {
    static const std::vector<TFieldDef> kNone;
    return fields_ ? fields_->defs() : kNone;
}

void TDataSet::setFieldDefs(std::vector<TFieldDef> defs) {
    setFields(std::make_shared<const TFieldList>(std::move(defs)));
}

void TDataSet::setFields(std::shared_ptr<const TFieldList> fields) {
    fields_ = std::move(fields);
    rows_.clear();
    position_ = 0;
}

void TDataSet::addFieldDef(TFieldDef def) {
    std::vector<TFieldDef> defs = fieldDefs();
    defs.push_back(std::move(def));
    // Makes a new list instead of changing the old one, which other data sets may share. Existing
    // rows then get a null for the new field.
    fields_ = std::make_shared<const TFieldList>(std::move(defs));
    for (auto& row : rows_) row.emplace_back(TVariant::null());
}

void TDataSet::clearRows() {
    rows_.clear();
    position_ = 0;
}

void TDataSet::appendRow() { appendRow(std::vector<TVariant>(fieldCount(), TVariant::null())); }

void TDataSet::appendRow(std::vector<TVariant> values) {
    // Short rows are filled with nulls and long ones cut to the field count.
    values.resize(fieldCount(), TVariant::null());
    rows_.push_back(std::move(values));
    position_ = rows_.size() - 1;
    active_ = true;
}

void TDataSet::setValue(std::size_t field, TVariant value) {
    if (eof() || field >= fieldCount()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
    rows_[position_][field] = std::move(value);
}

TField TDataSet::field(std::size_t index) const {
    if (index >= fieldCount()) throw EVariantBadIndexError("List index out of bounds (" + std::to_string(index) + ")");
    return TField(*this, index);
}

TField TDataSet::fieldByName(const std::string& name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw ESimpleQueryNoField(std::string("Не е намерено поле "_w) + name + std::string(" в активната заявка!!!"_w));
    return TField(*this, static_cast<std::size_t>(index));
}

const TVariant& TDataSet::currentValue(std::size_t field) const {
    static const TVariant kNull = TVariant::null();
    // With no current row a field reads as null instead of failing, whereas setValue throws in
    // that case.
    if (eof()) return kNull;
    return rows_[position_][field];
}

void TDataSet::close() {
    rows_.clear();
    position_ = 0;
    active_ = false;
}

}  // namespace plexa::data
