#include "data/DataSet.h"

#include "data/SimpleParam.h"
#include "platform/Cp1251.h"

namespace plexa::data {

const std::string& TField::fieldName() const { return owner_->fieldDefs()[index_].name; }
TFieldType TField::dataType() const { return owner_->fieldDefs()[index_].type; }
const TVariant& TField::value() const { return owner_->currentValue(index_); }

void TDataSet::setFieldDefs(std::vector<TFieldDef> defs) {
    fields_ = std::move(defs);
    rows_.clear();
    position_ = 0;
}

void TDataSet::addFieldDef(TFieldDef def) {
    fields_.push_back(std::move(def));
    for (auto& row : rows_) row.emplace_back(TVariant::null());
}

int TDataSet::fieldIndex(const std::string& name) const {
    // Most names differ in length: those are passed over without a call.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.size() == name.size() && cp1251::equalIgnoringAsciiCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void TDataSet::clearRows() {
    rows_.clear();
    position_ = 0;
}

void TDataSet::appendRow() { appendRow(std::vector<TVariant>(fields_.size(), TVariant::null())); }

void TDataSet::appendRow(std::vector<TVariant> values) {
    values.resize(fields_.size(), TVariant::null());
    rows_.push_back(std::move(values));
    position_ = rows_.size() - 1;
    active_ = true;
}

void TDataSet::setValue(std::size_t field, TVariant value) {
    if (eof() || field >= fields_.size()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
    rows_[position_][field] = std::move(value);
}

TField TDataSet::field(std::size_t index) const {
    if (index >= fields_.size()) throw EVariantBadIndexError("List index out of bounds (" + std::to_string(index) + ")");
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
    if (eof()) return kNull;
    return rows_[position_][field];
}

void TDataSet::close() {
    rows_.clear();
    position_ = 0;
    active_ = false;
}

}  // namespace plexa::data
